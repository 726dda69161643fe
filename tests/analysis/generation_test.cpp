// Generation numbers: pass lines, final numbers and the own-ancestor stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ancestryloop.h"
#include "analysis/pedtable.h"
#include "platform/stops.h"

namespace tvxtest {
namespace {


std::string passlines(const std::vector<int>& counts) {
  std::string out;
  for (std::size_t p = 0; p < counts.size(); ++p) out += passline(static_cast<int>(p), counts[p]);
  return out;
}

// Runs the generation step alone and returns its screen output.
std::string generations() {
  testing::internal::CaptureStdout();
  tvx::workteam solo;
  tvx::calcgenerationnumber(individuals, individuals.n, solo);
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

// Gives individual i the pedigree ID 100 + i, so that IDs and internal codes differ.
void setids() {
  for (std::int32_t i = 1; i <= individuals.n; ++i) individuals.orig[i] = 100 + i;
}

struct stopcase {
  const char* name;
  std::vector<parents> records;
  std::vector<int> counts;  // count of every pass before the report
  std::string found;        // the screen lines after the report
};

// Every own-ancestor pedigree prints its pass lines, then the report and a record that
// names a loop (or, without one, the deepest animal), and ends with exit status 1: after
// pass 500, and also when passes end with individuals that none reached.
TEST(GenerationNumbers, OwnAncestorStops) {
  std::vector<int> chain500(501, 1);
  chain500.back() = 0;
  std::vector<int> enteredloop(501, 1);
  // 24 individuals, each the sire of the next and the last the sire of the first.
  std::vector<parents> longloop;
  for (std::int32_t i = 1; i <= 24; ++i) longloop.push_back({i == 1 ? 24 : i - 1, -1});
  const std::vector<stopcase> cases{
      {"chain of 500 generations", chain(500), chain500,
       " No loop found: a line of descent is deeper than the passes allow, down to\n animal 600\n"},
      {"chain of 600 generations", chain(600), enteredloop,
       " No loop found: a line of descent is deeper than the passes allow, down to\n animal 700\n"},
      {"loop entered from a founder", {{-1, -1}, {3, 1}, {2, -1}}, enteredloop,
       " Animals in a loop (pedigree IDs): 102 -> 103 -> 102\n"},
      {"loop that no line enters", {{2, -1}, {1, -1}}, {0}, " Animals in a loop (pedigree IDs): 101 -> 102 -> 101\n"},
      {"founder and child beside an unreached loop", {{-1, -1}, {3, -1}, {2, -1}, {2, 1}}, {1, 1, 0},
       " Animals in a loop (pedigree IDs): 102 -> 103 -> 102\n"},
      {"own parent", {{-1, -1}, {2, -1}}, {1, 0}, " Animals in a loop (pedigree IDs): 102 -> 102\n"},
      // Through dams, with parents after offspring: 4 is the dam of 2, 2 of 5 and 5 of 4.
      {"loop of three beside founders", {{-1, -1}, {-1, 4}, {-2, -2}, {-2, 5}, {-1, 2}}, {2, 0},
       " Animals in a loop (pedigree IDs): 102 -> 105 -> 104 -> 102\n"},
      {"loop of 24 shows its first 20 IDs", longloop, {0},
       " Animals in a loop (pedigree IDs): 101 -> 102 -> 103 -> 104 -> 105 -> 106 -> 107\n"
       " -> 108 -> 109 -> 110 -> 111 -> 112 -> 113 -> 114 -> 115 -> 116 -> 117 -> 118 ->\n"
       " 119 -> 120 -> ...\n"},
  };
  for (const stopcase& c : cases) {
    SCOPED_TRACE(c.name);
    settable(c.records, 2);
    setids();
    stageresult r = runinprocess([] {
        tvx::workteam solo;
        tvx::calcgenerationnumber(individuals, individuals.n, solo);
      });
    EXPECT_EQ(r.status, tvx::exit_stop);
    EXPECT_EQ(r.kind, tvx::stopkind::programstop);
    EXPECT_EQ(r.out, passlines(c.counts) + ownancestorreport + c.found);
    EXPECT_EQ(r.err, "");
  }
}

// The search walks with a stack of its own: a line of descent of a million individuals,
// parents after their offspring, is searched without recursion, and a loop closed at its
// far end is found.
TEST(GenerationNumbers, AncestrySearchOnAMillionDeepLine) {
  const std::int32_t n = 1000000;
  std::vector<parents> records;
  for (std::int32_t i = 1; i < n; ++i) records.push_back({i + 1, -1});
  records.push_back({-1, -1});
  settable(records, 1);
  tvx::ancestrysearch found = tvx::searchancestry(individuals, n);
  EXPECT_TRUE(found.loop.empty());
  EXPECT_EQ(found.deepest, 1);
  EXPECT_EQ(found.deepestgeneration, n);
  individuals.dam[n] = 1;  // the deepest individual becomes the dam of the first
  found = tvx::searchancestry(individuals, n);
  ASSERT_EQ(found.loop.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(found.loop.front(), 1);
  EXPECT_EQ(found.loop[1], n);
  EXPECT_EQ(found.loop.back(), 2);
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

// True when text is the record that names a loop, each ID a known parent of the next and
// the first repeated at the end, in records whose individual i has the ID 100 + i. A loop of
// more than 19 members is cut, so its last link is not checked.
bool namesaloop(const std::string& text, const std::vector<parents>& records) {
  const std::string joined = tvxtest::joinedrecord(text);
  const std::string head = " Animals in a loop (pedigree IDs): ";
  if (joined.rfind(head, 0) != 0) return false;
  std::vector<std::int32_t> codes;
  std::istringstream words(joined.substr(head.size()));
  for (std::string word; words >> word;) {
    if (word == "->") continue;
    if (word == "...") break;
    codes.push_back(std::stoi(word) - 100);
  }
  const std::int32_t n = static_cast<std::int32_t>(records.size());
  for (std::size_t k = 0; k + 1 < codes.size(); ++k) {
    const std::int32_t child = codes[k + 1];
    if (child < 1 || child > n) return false;
    if (records[child - 1].first != codes[k] && records[child - 1].second != codes[k]) return false;
  }
  const bool cut = joined.size() >= 3 && joined.substr(joined.size() - 3) == "...";
  return codes.size() >= 2 && (cut || codes.front() == codes.back());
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
      setids();
      stageresult r = runinprocess([] {
        tvx::workteam solo;
        tvx::calcgenerationnumber(individuals, individuals.n, solo);
      });
      ASSERT_EQ(r.status, tvx::exit_stop);
      ASSERT_EQ(r.out.substr(0, want.out.size()), want.out);
      ASSERT_TRUE(namesaloop(r.out.substr(want.out.size()), pedigrees[c])) << r.out.substr(want.out.size());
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
