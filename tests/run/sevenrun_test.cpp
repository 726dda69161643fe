// The whole program on the seven-animal case: every output byte for byte against files
// worked out by hand (three base populations, animals 1, 3, 5 and 6 genotyped, one genetic
// effect with trait bw observed and trait ww missing everywhere).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run.h"

namespace {

using tvxtest::fixture;
using tvxtest::readfile;

TEST(SevenAnimals, EveryOutputAsWorkedOutByHand) {
  namespace fs = std::filesystem;
  const std::string dir = tvxtest::sevenfolder("seven");
  auto r = tvxtest::runprogram({"seven.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, readfile(fixture("e2e/seven/expected/stdout.txt")));
  for (const char* output : tvxtest::runfiles)
    EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output)))
        << output;
  EXPECT_FALSE(fs::exists(dir + "/fort.9"));
}

}  // namespace
