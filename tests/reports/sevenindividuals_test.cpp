// The three base-population reports on the seven-individual pedigree, compared byte for byte
// with report files and a run log written by hand.
//
// Pedigree (groups -1, -2, -3 coded 8, 9, 10): 1 -1 -2 / 2 -1 -1 / 3 1 2 / 4 3 -3 / 5 1 -1 /
// 6 3 5 / 7 2 4. Genotyped 1, 3, 5, 6; one genetic effect "animal" with traits bw and ww,
// bw present for 1, 2, 3, 4, 6 and ww for none.
#include <gtest/gtest.h>

#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::indiv;
using tvxtest::readfile;

std::vector<indiv> sevenindividuals() {
  return {
      {8, 9, 1, 1, 1.0f, {{1, 0.5f}, {2, 0.5f}}, {1, 0}},
      {8, 8, 1, 0, 0.0f, {{1, 1.0f}}, {1, 0}},
      {1, 2, 2, 1, 0.5f, {{1, 0.75f}, {2, 0.25f}}, {1, 0}},
      {3, 10, 3, 0, 0.0f, {{1, 0.375f}, {2, 0.125f}, {3, 0.5f}}, {1, 0}},
      {1, 8, 2, 1, 0.5f, {{1, 0.75f}, {2, 0.25f}}, {0, 0}},
      {3, 5, 3, 1, 0.0f, {{1, 0.75f}, {2, 0.25f}}, {1, 0}},
      {2, 4, 4, 0, 0.0f, {{1, 0.6875f}, {2, 0.0625f}, {3, 0.25f}}, {0, 0}},
  };
}

TEST(SevenIndividuals, ReportFilesAndRunLogAsWrittenByHand) {
  const typeindividuals ind = tvxtest::makeindividuals(sevenindividuals(), 3, 2);
  const typebasepop basepop = tvxtest::makebasepop(3);
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw", "animal_ww"});
  // Report files left by an earlier run are replaced, not appended to.
  std::map<std::string, std::string> earlier = {{"TVX_DescriptiveStats.log", "old\n"},
                                                {"TVX_WeightedNrGenerations.log", "old\n"},
                                                {"TVX_EquivalentNrBaseIndiv", "old\n"}};
  auto out = tvxtest::runreports(
      [&] {
        computedescrstatistics(ind, 7, basepop);
        computeavggenerationno(ind, 7, basepop);
        computeeffectivenumbers(ind, 7, efftrait, basepop);
      },
      earlier);
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  EXPECT_EQ(out.run.out, "");
  EXPECT_EQ(out.files.size(), 4u);
  for (const char* name : {"TVX_DescriptiveStats.log", "TVX_WeightedNrGenerations.log",
                           "TVX_EquivalentNrBaseIndiv", "Tessivondra.log"})
    EXPECT_EQ(out[name], readfile(fixture(std::string("reports/seven/") + name))) << name;
}

}  // namespace
}  // namespace tvx
