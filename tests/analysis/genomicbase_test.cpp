// Genomic reference flags and the genomic base contribution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/pedtable.h"

namespace tvxtest {
namespace {

using tvx::etindex;

TEST(GenomicReference, GenotypedTimesPresence) {
  settable({{-1, -1}, {-1, -1}, {-1, -1}}, 1, {1, 3}, 2);
  const int presence[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  const int want[3][2] = {{1, 0}, {0, 0}, {0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 2; ++c) individuals.effecttrait[etindex(individuals, i, c)] = presence[i - 1][c - 1];
  tvx::calcgenomicreference(individuals, 3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 2; ++c)
      EXPECT_EQ(individuals.genomicref[etindex(individuals, i, c)], want[i - 1][c - 1])
          << "individual " << i << ", code " << c;
}

std::string countline(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12d\n", n);
  return "  Number of genotyped individuals providing (some) genomic information to base populations is: " +
         std::string(buf);
}

// 1 and 2 founders, 1 genotyped; 3 and 4 their offspring, 3 genotyped; 5 (sire 4) and 6
// (sire 3) genotyped with unknown dams. 7, genotyped, has the two genotyped parents 1 and 3,
// which both took their shares: it gets nothing and passes on nothing to 8.
TEST(GenomicBase, SharesStopAtGenotypedAncestors) {
  settable({{-1, -1}, {-1, -1}, {1, 2}, {1, 2}, {4, -1}, {3, -1}, {1, 3}, {7, -1}}, 1, {1, 3, 5, 6, 7, 8});
  stepoutput r = runanalysis();
  EXPECT_EQ(r.out.substr(r.out.find(" Generation ")),
            " Generation            1 :            2  individuals\n"
            " Generation            2 :            2  individuals\n"
            " Generation            3 :            3  individuals\n"
            " Generation            4 :            1  individuals\n");
  EXPECT_EQ(r.log, countline(5));
  const std::vector<float> want{1, 0, .5f, 0, .75f, .5f, 0, .5f};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(individuals.genomicbase[i], want[i - 1]) << "individual " << i;
}

// A line of 27 generations below a non-genotyped founder, each with a genotyped founder as
// the other parent: the share halves 27 times and the last, genotyped, still receives it.
TEST(GenomicBase, TinyShareStillCounts) {
  std::vector<parents> records(27, parents{-1, -1});  // 1..27: genotyped founders
  records.push_back({-1, -1});                       // 28: the line's founder
  for (int g = 1; g <= 27; ++g) records.push_back({27 + g, g});
  std::vector<std::int32_t> genotyped;
  for (int g = 1; g <= 27; ++g) genotyped.push_back(g);
  genotyped.push_back(55);
  settable(records, 1, genotyped);
  stepoutput r = runanalysis();
  EXPECT_EQ(individuals.genomicbase[55], std::ldexp(1.0f, -27));
  EXPECT_EQ(r.log, countline(28));
}

}  // namespace
}  // namespace tvxtest
