// The end of an allocation that no step catches.
#include "run/startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>

#include "support/run.h"

namespace tvx {
namespace {

void throwbadalloc() { throw std::bad_alloc(); }
void throwruntimeerror() { throw std::runtime_error("other"); }

// Calls f from a function that may not throw.
void callnothrow(void (*f)()) noexcept { f(); }

// The exceptions leave a function that may not throw, so that they end the program even
// inside the test framework, which catches what leaves a test.
TEST(Startup, UncaughtFailedAllocationIsTheMemoryFailure) {
  struct tcase {
    std::string what;
    void (*thrower)();
    int status;
  };
  const tcase cases[] = {
      {"failed allocation", throwbadalloc, 2},
      {"another exception ends as before", throwruntimeerror, 128 + SIGABRT},
  };
  for (const tcase& c : cases) {
    auto r = tvxtest::runchild([&] {
      endfailedallocations();
      callnothrow(c.thrower);
    });
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.status == 2) {
      EXPECT_EQ(r.err, "Tessivondra: cannot allocate memory\n");
    }
  }
}

}  // namespace
}  // namespace tvx
