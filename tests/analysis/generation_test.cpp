// Generation numbers: pass lines, final numbers and the own-ancestor stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/pedtable.h"
#include "driver/stops.h"

namespace tvxtest {
namespace {

using tvx::individuals;

std::string passlines(const std::vector<int>& counts) {
  std::string out;
  for (std::size_t p = 0; p < counts.size(); ++p) out += passline(static_cast<int>(p), counts[p]);
  return out;
}

// Runs the generation step alone and returns its screen output.
std::string generations() {
  testing::internal::CaptureStdout();
  tvx::calcgenerationnumber(individuals, individuals.n);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

struct passcase {
  const char* name;
  std::vector<parents> records;
  std::vector<int> counts;      // count of every pass, from pass 0
  std::vector<int> generation;  // final number of every individual
};

TEST(GenerationNumbers, PassCountsAndFinalNumbers) {
  const std::vector<passcase> cases{
      {"all founders", {{-1, -1}, {-2, -1}, {-3, -3}}, {3, 0}, {1, 1, 1}},
      // Raised to 2 through the sire in pass 1, to 3 through the dam in pass 2.
      {"raised twice", {{-1, -1}, {-1, -1}, {2, -1}, {1, 3}}, {2, 2, 1, 0}, {1, 1, 2, 3}},
      {"both parents of one pass count once", {{-1, -1}, {-2, -2}, {1, 2}}, {2, 1, 0}, {1, 1, 2}},
      // Parents after their offspring (yostra order): the same numbers.
      {"parents after offspring", {{4, 3}, {-1, -1}, {-1, -2}, {2, 3}}, {2, 2, 1, 0}, {3, 1, 1, 2}},
      // A parent raised earlier in the same pass does not match before the next pass.
      {"raised earlier in the pass", {{-1, -1}, {1, -1}, {2, -1}}, {1, 1, 1, 0}, {1, 2, 3}},
  };
  for (const passcase& c : cases) {
    SCOPED_TRACE(c.name);
    settable(c.records, 3);
    EXPECT_EQ(generations(), passlines(c.counts));
    for (std::size_t i = 1; i <= c.generation.size(); ++i)
      EXPECT_EQ(individuals.generation[i], c.generation[i - 1]) << "individual " << i;
  }
}

TEST(GenerationNumbers, ChainOf499GenerationsEndsNormally) {
  settable(chain(499), 1);
  std::vector<int> counts(500, 1);
  counts.back() = 0;
  EXPECT_EQ(generations(), passlines(counts));
  EXPECT_EQ(individuals.generation[499], 499);
}

struct stopcase {
  const char* name;
  std::vector<parents> records;
  std::vector<int> counts;  // count of every pass before the report
};

// Every own-ancestor pedigree prints its pass lines, then the report, and ends with exit
// status 1: after pass 500, and also when passes end with individuals that none reached.
TEST(GenerationNumbers, OwnAncestorStops) {
  std::vector<int> chain500(501, 1);
  chain500.back() = 0;
  std::vector<int> enteredloop(501, 1);
  const std::vector<stopcase> cases{
      {"chain of 500 generations", chain(500), chain500},
      {"loop entered from a founder", {{-1, -1}, {3, 1}, {2, -1}}, enteredloop},
      {"loop that no line enters", {{2, -1}, {1, -1}}, {0}},
      {"founder and child beside an unreached loop", {{-1, -1}, {3, -1}, {2, -1}, {2, 1}}, {1, 1, 0}},
  };
  for (const stopcase& c : cases) {
    SCOPED_TRACE(c.name);
    settable(c.records, 1);
    runresult r = runchild([] { tvx::calcgenerationnumber(individuals, individuals.n); });
    EXPECT_EQ(r.status, tvx::exit_stop);
    EXPECT_EQ(r.out, passlines(c.counts) + ownancestorreport);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace tvxtest
