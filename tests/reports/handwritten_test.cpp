// The three base-population reports run in their run order, compared byte for byte with
// report files and a run log written by hand: the seven-individual pedigree, and a pedigree
// without base populations.
#include <gtest/gtest.h>

#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::indiv;
using tvxtest::readfile;

// Runs the three reports on ind and compares the report files with those in the fixture
// folder reportsdir and the run log with the fixture logfile.
void expectfiles(const std::string& reportsdir, const std::string& logfile, const typeindividuals& ind,
                 std::int32_t nindiv, const typeefftrait& efftrait, const typebasepop& basepop,
                 const std::map<std::string, std::string>& existing = {}) {
  auto out = tvxtest::runreports(
      [&] {
        computedescriptivestatistics(ind, nindiv, basepop);
        computeweightedgenerations(ind, nindiv, basepop);
        computeequivalentnumbers(ind, nindiv, efftrait, basepop);
      },
      existing);
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  EXPECT_EQ(out.run.out, "");
  EXPECT_EQ(out.files.size(), 4u);
  for (const char* name : {"TVX_DescriptiveStats.log", "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"})
    EXPECT_EQ(out[name], readfile(fixture(reportsdir + "/" + name))) << reportsdir << "/" << name;
  EXPECT_EQ(out["Tessivondra.log"], readfile(fixture(logfile))) << logfile;
}

// Pedigree (groups -1, -2, -3 coded 8, 9, 10): 1 -1 -2 / 2 -1 -1 / 3 1 2 / 4 3 -3 / 5 1 -1 /
// 6 3 5 / 7 2 4, with the generation numbers, Q rows and genomic base contributions the
// pedigree analysis gives it. Genotyped 1, 3, 5, 6; one genetic effect "animal" with traits
// bw and ww, bw present for 1, 2, 3, 4, 6 and ww for none.
TEST(HandWritten, SevenIndividuals) {
  const std::vector<indiv> list = {
      {8, 9, 1, 1, 1.0f, {{1, 0.5f}, {2, 0.5f}}, {1, 0}},
      {8, 8, 1, 0, 0.0f, {{1, 1.0f}}, {1, 0}},
      {1, 2, 2, 1, 0.5f, {{1, 0.75f}, {2, 0.25f}}, {1, 0}},
      {3, 10, 3, 0, 0.0f, {{1, 0.375f}, {2, 0.125f}, {3, 0.5f}}, {1, 0}},
      {1, 8, 2, 1, 0.5f, {{1, 0.75f}, {2, 0.25f}}, {0, 0}},
      {3, 5, 3, 1, 0.0f, {{1, 0.75f}, {2, 0.25f}}, {1, 0}},
      {2, 4, 4, 0, 0.0f, {{1, 0.6875f}, {2, 0.0625f}, {3, 0.25f}}, {0, 0}},
  };
  // The report files are those of the whole program's run on the seven-animal case. Report
  // files left by an earlier run are replaced, not appended to.
  expectfiles("e2e/seven/expected", "reports/seven/Tessivondra.log", tvxtest::makeindividuals(list, 3, 2), 7,
              tvxtest::makeefftrait({"animal_bw", "animal_ww"}), tvxtest::makebasepop(3),
              {{"TVX_DescriptiveStats.log", "old\n"},
               {"TVX_WeightedNrGenerations.log", "old\n"},
               {"TVX_EquivalentNrBaseIndiv", "old\n"}});
}

// Two genotyped individuals with a record that are each other's parents: no base population,
// empty Q rows. Every table is written with its head and close, and every count is 0.
TEST(HandWritten, NoBasePopulations) {
  const std::vector<indiv> list = {
      {2, 2, 0, 1, 0.0f, {}, {1}},
      {1, 1, 0, 1, 0.0f, {}, {1}},
  };
  expectfiles("reports/nopop", "reports/nopop/Tessivondra.log", tvxtest::makeindividuals(list, 0, 1), 2, tvxtest::makeefftrait({"animal_bw"}),
              tvxtest::makebasepop(0));
}

}  // namespace
}  // namespace tvx
