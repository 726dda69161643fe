// The equivalent-number sums made in the walk of the auto-similarity: whatever the number of
// threads and parts, the sums, the reports written and the way the run ends are those of the
// steps one after the other.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "reports/autosimilarity.h"
#include "reports/equivalentnumbers.h"
#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::indiv;

TEST(SideBySide, ReportsAndStopsAsTheStepsInTurn) {
  struct sidecase {
    const char* what;
    std::vector<qentry> q;  // the Q row of individual 2
    int flag;               // its presence flag
    const char* stop;       // what the steps in turn end with, in the standard-error line
  };
  // A presence flag of 2 on a row of one entry is met only by the equivalent-number sums, after
  // the auto-similarity and the weighted generations have written their reports; a base
  // population beyond the last already stops the auto-similarity.
  const sidecase cases[] = {
      {"valid", {{1, 0.5f}, {2, 0.5f}}, 1, ""},
      {"flag met only by the equivalent numbers", {{2, 1.0f}}, 2, "presence flag other than 0 or 1 of individual 2"},
      {"row met first by the auto-similarity", {{1, 0.5f}, {3, 0.5f}}, 1, "Q row of individual 2"},
  };
  const typebasepop basepop = tvxtest::makebasepop(2);
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw"});
  for (const sidecase& c : cases) {
    SCOPED_TRACE(c.what);
    indiv first = tvxtest::genotypedin1(1, 0.5f);
    first.flags = {1};
    indiv second = tvxtest::genotypedin1(2, 0.25f);
    second.q = c.q;
    second.flags = {c.flag};
    const typeindividuals ind = tvxtest::makeindividuals({first, second}, 2, 1);
    tvxtest::reportfiles inturn = tvxtest::runreports([&] {
      computeautosimilarity(ind, 2, efftrait, basepop);
      computeweightedgenerations(ind, 2, basepop);
      computeequivalentnumbers(ind, 2, efftrait, basepop);
    });
    EXPECT_NE(inturn.run.err.find(c.stop), std::string::npos) << inturn.run.err;
    EXPECT_EQ(inturn.run.status, *c.stop == 0 ? 0 : 2);
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      workteam team;
      startteam(team, threads);
      tvxtest::reportfiles beside = tvxtest::runreports([&] {
        equivalentsumsahead ahead;
        computeautosimilarity(ind, 2, efftrait, basepop, ahead, team);
        computeweightedgenerations(ind, 2, basepop);
        computeequivalentnumbers(ind, 2, efftrait, basepop, ahead);
      });
      EXPECT_EQ(beside.run.status, inturn.run.status);
      EXPECT_EQ(beside.run.err, inturn.run.err);
      EXPECT_EQ(beside.files, inturn.files);
    }
  }
}

// Made in a walk split into six parts on three workers, over several blocks of individuals,
// the sums are those of their own walk to the last bit; of two individuals whose presence
// flags only these sums read, in base populations of different parts, the lower one stops
// the run at their report, after the auto-similarity report is written.
TEST(SideBySide, SplitWalkMakesTheSumsAndStopOfTheirOwnWalk) {
  const int npop = 9, nefftr = 3, nindiv = 20000;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<indiv> list(static_cast<std::size_t>(nindiv));
  for (indiv& x : list) {
    x.generation = pick(5) == 0 ? 120 + pick(40) : pick(25);
    for (int p = 1; p <= npop; ++p)
      if (pick(3) == 0) x.q.push_back({p, pick(4) == 0 ? std::ldexp(unit(rng), -40) : unit(rng)});
    x.genomicbase = pick(2) == 0 ? 0.0f : unit(rng);
    x.genotyped = pick(3) == 0 ? 1 : 0;
    for (int c = 0; c < nefftr; ++c) x.flags.push_back(pick(2));
  }
  const typebasepop basepop = tvxtest::makebasepop(npop);
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw", "animal_ww", "dam_ww"});
  autosimoptions options;
  options.partsperworker = 2;
  workteam team;
  startteam(team, 3);
  auto bits = [](const std::vector<float>& v) {
    std::vector<std::uint32_t> out;
    for (float f : v) out.push_back(std::bit_cast<std::uint32_t>(f));
    return out;
  };
  {
    const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
    equivalentsumsahead ahead;
    const tvxtest::reportfiles out = tvxtest::runreports(
        [&] { computeautosimilarity(ind, nindiv, efftrait, basepop, options, &team, &ahead); });
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    ASSERT_TRUE(ahead.made);
    EXPECT_EQ(bits(ahead.sums), bits(sumequivalentnumbers(ind, nindiv, nefftr, npop)));
  }
  list[15000 - 1].q = {{1, 1.0f}};
  list[15000 - 1].flags = {0, 2, 0};
  list[10000 - 1].q = {{npop, 1.0f}};
  list[10000 - 1].flags = {2, 0, 0};
  const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
  tvxtest::reportfiles out = tvxtest::runreports([&] {
    equivalentsumsahead ahead;
    computeautosimilarity(ind, nindiv, efftrait, basepop, options, &team, &ahead);
    computeweightedgenerations(ind, nindiv, basepop);
    computeequivalentnumbers(ind, nindiv, efftrait, basepop, ahead);
  });
  EXPECT_EQ(out.run.status, 2);
  EXPECT_EQ(out.run.err, "Tessivondra: internal error: presence flag other than 0 or 1 of individual 10000\n");
  EXPECT_NE(out["TVX_AutoSimilarity.log"], "");
}

}  // namespace
}  // namespace tvx
