// Generation numbers: pass lines, final numbers and the own-ancestor stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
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
      {"no individuals", {}, {0}, {}},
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

// The passes made the plain way: every pass visits every individual in code order and reads
// the parents' numbers as they stand. Returns the screen text and the numbers; stopped tells
// whether the text ends with the own-ancestor report.
struct plainresult {
  std::string out;
  std::vector<std::int32_t> generation;  // 1..n
  bool stopped = false;
};

plainresult plainpasses(const std::vector<parents>& records) {
  const std::int32_t n = static_cast<std::int32_t>(records.size());
  auto code = [&](std::int32_t p) { return p < 0 ? n - p : p; };
  plainresult r;
  std::vector<std::int32_t>& gen = r.generation;
  gen.assign(static_cast<std::size_t>(n) + 1, 0);
  auto holds = [&](std::int32_t p, std::int32_t igen) { return p <= n && gen[p] == igen; };
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (code(records[i - 1].first) > n && code(records[i - 1].second) > n) {
      gen[i] = 1;
      ++count;
    }
  }
  r.out = passline(0, count);
  for (std::int32_t igen = 1; count != 0; ++igen) {
    count = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (holds(code(records[i - 1].first), igen) || holds(code(records[i - 1].second), igen)) {
        gen[i] = igen + 1;
        ++count;
      }
    }
    r.out += passline(igen, count);
    if (igen + 1 > 500) r.stopped = true;
    if (r.stopped) break;
  }
  if (std::count(gen.begin() + 1, gen.end(), 0) > 0) r.stopped = true;
  if (r.stopped) r.out += ownancestorreport;
  return r;
}

// Random pedigrees of every shape: parents before their offspring (shallow and deep), the
// same pedigrees with the codes shuffled so that parents stand after their offspring, and
// with a few parents taken from among the descendants, which makes loops. Chains of 62 to 66
// generations lie around the deepest pedigree whose passes are found in one visit.
TEST(GenerationNumbers, RandomPedigreesGiveThePassesOfThePlainWay) {
  std::mt19937 rng(7);
  auto below = [&](std::int32_t n) { return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(n)); };
  std::vector<std::vector<parents>> pedigrees;
  for (std::int32_t n = 62; n <= 66; ++n) pedigrees.push_back(chain(n));
  for (int c = 0; c < 300; ++c) {
    const std::int32_t n = 1 + below(c < 150 ? 40 : 300);
    const std::int32_t window = 1 + below(n);  // small windows give deep pedigrees
    const int unknownpercent = 5 + below(40);
    std::vector<parents> records;
    for (std::int32_t i = 1; i <= n; ++i) {
      auto parent = [&] {
        if (i == 1 || below(100) < unknownpercent) return -(1 + below(3));
        return std::max(1, i - 1 - below(std::min(window, i - 1)));
      };
      records.push_back({parent(), parent()});
    }
    const int shape = c % 3;
    if (shape == 1) {  // shuffled codes
      std::vector<std::int32_t> newcode(static_cast<std::size_t>(n) + 1);
      std::iota(newcode.begin(), newcode.end(), 0);
      std::shuffle(newcode.begin() + 1, newcode.end(), rng);
      std::vector<parents> shuffled(records.size());
      auto renamed = [&](std::int32_t p) { return p < 0 ? p : newcode[p]; };
      for (std::int32_t i = 1; i <= n; ++i)
        shuffled[newcode[i] - 1] = {renamed(records[i - 1].first), renamed(records[i - 1].second)};
      records = shuffled;
    } else if (shape == 2) {  // a few parents from anywhere, loops likely
      for (int k = 0; k < 1 + below(3); ++k) {
        parents& r = records[below(n)];
        (below(2) == 0 ? r.first : r.second) = 1 + below(n);
      }
    }
    pedigrees.push_back(records);
  }

  int stops = 0;
  for (std::size_t c = 0; c < pedigrees.size(); ++c) {
    SCOPED_TRACE("pedigree " + std::to_string(c));
    const plainresult want = plainpasses(pedigrees[c]);
    settable(pedigrees[c], 3);
    if (want.stopped) {
      ++stops;
      runresult r = runchild([] { tvx::calcgenerationnumber(individuals, individuals.n); });
      ASSERT_EQ(r.status, tvx::exit_stop);
      ASSERT_EQ(r.out, want.out);
    } else {
      ASSERT_EQ(generations(), want.out);
      for (std::size_t i = 1; i < want.generation.size(); ++i)
        ASSERT_EQ(individuals.generation[i], want.generation[i]) << "individual " << i;
    }
  }
  EXPECT_GT(stops, 10);  // the loops were met
}

}  // namespace
}  // namespace tvxtest
