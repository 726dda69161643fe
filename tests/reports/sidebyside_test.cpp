// The equivalent-number sums made beside the auto-similarity: whatever the number of threads,
// the reports written and the way the run ends are those of the steps one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tvx
