// The whole pedigree analysis on small pedigrees: every value and every byte written.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/pedtable.h"

namespace tvxtest {
namespace {

using tvx::qrow;
using tvx::qfraction;

// Groups -1, -2, -3 (codes 8, 9, 10); individuals 1, 3, 5 and 6 genotyped. Individual 7 is
// raised in pass 1 (sire 2) and again in pass 3 (dam 4).
TEST(PedigreeAnalysis, SevenIndividuals) {
  settable({{-1, -2}, {-1, -1}, {1, 2}, {3, -3}, {1, -1}, {3, 5}, {2, 4}}, 3, {1, 3, 5, 6});
  stepoutput r = runanalysis();

  EXPECT_EQ(r.out,
            "  At generation            0 ;            2  animals updated\n"
            "  At generation            1 ;            3  animals updated\n"
            "  At generation            2 ;            2  animals updated\n"
            "  At generation            3 ;            1  animals updated\n"
            "  At generation            4 ;            0  animals updated\n"
            "  MakeQmatrix: highest base population ID       :           10\n"
            " MakeQmatrix: number of base populations    :            3\n"
            " Generation            1 :            2  individuals\n"
            " Generation            2 :            2  individuals\n"
            " Generation            3 :            2  individuals\n"
            " Generation            4 :            1  individuals\n");
  EXPECT_EQ(r.log,
            "  Number of genotyped individuals providing (some) genomic information to base "
            "populations is:            3\n");

  const std::vector<int> generation{1, 1, 2, 3, 2, 3, 4};
  const std::vector<std::vector<float>> q{{.5f, .5f, 0},   {1, 0, 0},          {.75f, .25f, 0},
                                          {.375f, .125f, .5f}, {.75f, .25f, 0}, {.75f, .25f, 0},
                                          {.6875f, .0625f, .25f}};
  const std::vector<float> genomicbase{1, 0, .5f, 0, .5f, 0, 0};
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE("individual " + std::to_string(i));
    EXPECT_EQ(individuals.generation[i], generation[i - 1]);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(qfraction(individuals, i, k), q[i - 1][k - 1]) << "pop " << k;
    for (const tvx::qentry& e : qrow(individuals, i)) EXPECT_NE(e.frac, 0.0f);
    EXPECT_EQ(individuals.genomicbase[i], genomicbase[i - 1]);
  }
}

// No individuals: one pass line, both parent-code lines at the smallest 32-bit integer, the
// line of generation 1 with count 0 and the count 0 in the run log.
TEST(PedigreeAnalysis, EmptyTable) {
  settable({}, 0);
  stepoutput r = runanalysis();
  EXPECT_EQ(r.out,
            "  At generation            0 ;            0  animals updated\n"
            "  MakeQmatrix: highest base population ID       :  -2147483648\n"
            " MakeQmatrix: number of base populations    :  -2147483648\n"
            " Generation            1 :            0  individuals\n");
  EXPECT_EQ(r.log,
            "  Number of genotyped individuals providing (some) genomic information to base "
            "populations is:            0\n");
}

}  // namespace
}  // namespace tvxtest
