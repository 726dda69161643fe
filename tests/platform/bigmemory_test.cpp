// The program's operator new: large blocks on 2 MB boundaries, and the failure path. A
// sanitizer build keeps the sanitizer's own operator new, which these tests do not concern.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "support/run.h"

namespace {

constexpr bool ownoperatornew = !tvxtest::sanitizedbuild;

TEST(BigMemory, LargeBlocksStartOnTwoMegabyteBoundaries) {
  if (!ownoperatornew) GTEST_SKIP() << "sanitizer build";
  for (std::size_t mb : {2, 3, 17}) {
    std::vector<char> block(mb << 20, 'x');
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (std::size_t{1} << 21), 0u) << mb << " MB";
    EXPECT_EQ(block.back(), 'x');
  }
  std::vector<char> small(1000, 'y');
  EXPECT_EQ(small.back(), 'y');
}

// A size whose rounding up to whole 2 MB overflows is refused like any impossible size: the
// new handler is called until it gives up, then std::bad_alloc.
int handlercalls = 0;

TEST(BigMemory, ImpossibleSizeCallsTheNewHandlerThenThrows) {
  if (!ownoperatornew) GTEST_SKIP() << "sanitizer build";
  handlercalls = 0;
  std::new_handler old = std::set_new_handler([] {
    if (++handlercalls == 2) std::set_new_handler(nullptr);
  });
  volatile std::size_t bytes = std::numeric_limits<std::size_t>::max() - 4;
  void* volatile p = nullptr;
  EXPECT_THROW(p = ::operator new(bytes), std::bad_alloc);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(handlercalls, 2);
  std::set_new_handler(old);
}

}  // namespace
