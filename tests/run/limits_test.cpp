// The run under the limits a scheduler sets on a process. Under an address-space limit just
// above what a run needs on one thread, the same run asked for 64 or 256 threads ends
// normally with the one-thread files (its threads and what they keep must fit, and the C
// library must not make a memory pool per thread); with a 64 KiB stack (ulimit -s 64) a run
// ends normally or with a failure of its own, never by a signal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using tvxtest::readfile;

// A generated case of half a million animals in a new folder: large enough that the run
// needs some 100 MB, so that a limit an eighth above that leaves room for a worker thread.
std::string generatedcase(const std::string& name) {
  const std::string dir = tvxtest::scratchdir(name);
  const tvxtest::runresult made = tvxtest::runexecutable(
      TVX_GENERATOR, {"--out", dir, "--individuals", "500000", "--basepops", "50", "--seed", "3"}, "");
  EXPECT_EQ(made.status, 0) << made.err;
  return dir;
}

// The run of the case in dir as options say, and what it wrote.
tvxtest::runoutputs runcase(const std::string& dir, const tvxtest::runoptions& options) {
  static const std::set<std::string> inputs = {"tvx.inp", "tvx_ped.txt", "tvx_geno.txt", "tvx_data.txt"};
  return tvxtest::runandcollect({"tvx.inp"}, dir, inputs, options);
}

// Standard output without the line that says the run has fewer threads than asked for.
std::string withoutthreadsline(const std::string& out) {
  return out.rfind("  Running with ", 0) == 0 ? out.substr(out.find('\n') + 1) : out;
}

TEST(Limits, ManyThreadsFitTheAddressSpaceThatOneThreadNeeds) {
  if (tvxtest::sanitizedbuild) GTEST_SKIP() << "sanitizer build: its shadow memory needs the address space";
  const std::string dir = generatedcase("addresslimit");
  tvxtest::runoptions one;
  one.environment = {"OMP_NUM_THREADS=1"};
  const tvxtest::runoutputs free = runcase(dir, one);
  ASSERT_EQ(free.status, 0) << free.out << free.err;

  // The one-thread need, to a megabyte: the smallest limit under which the run ends normally.
  long long fails = 8 << 20, fits = 1LL << 30;
  while (fits - fails > (1 << 20)) {
    one.addresslimit = (fails + fits) / 2;
    (runcase(dir, one).status == 0 ? fits : fails) = one.addresslimit;
  }
  const long long limit = fits + fits / 8;
  for (const char* threads : {"64", "256"}) {
    SCOPED_TRACE(std::string(threads) + " threads under a limit of " + std::to_string(limit >> 10) +
                 " KiB; one thread needs " + std::to_string(fits >> 10) + " KiB");
    tvxtest::runoptions many;
    many.environment = {std::string("OMP_NUM_THREADS=") + threads};
    many.addresslimit = limit;
    const tvxtest::runoutputs limited = runcase(dir, many);
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_TRUE(withoutthreadsline(limited.out) == free.out) << "standard output differs";
    EXPECT_EQ(limited.err, "");
    EXPECT_EQ(limited.written.size(), free.written.size());
    for (const auto& [name, text] : free.written) {
      EXPECT_TRUE(limited.written.count(name) && limited.written.at(name) == text) << name;
    }
  }
}

TEST(Limits, ASmallStackEndsTheRunNormallyOrWithAFailure) {
  const std::string seven = tvxtest::sevenfolder("smallstack");
  const std::string large = generatedcase("smallstack");
  for (const char* threads : {"1", "3"}) {
    for (const std::string& dir : {seven, large}) {
      SCOPED_TRACE(std::string(threads) + " threads in " + dir);
      tvxtest::runoptions options;
      options.environment = {std::string("OMP_NUM_THREADS=") + threads};
      options.stacklimit = 64 << 10;
      const tvxtest::runresult r =
          tvxtest::runprogramwith({dir == seven ? "seven.inp" : "tvx.inp"}, dir, options);
      EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.err;
      if (r.status == 2) {
        EXPECT_EQ(tvxtest::lines(r.err).size(), 1u) << r.err;
      }
    }
  }
}

}  // namespace
