// Weighted generations report: the row of Table 1 and the classes of Tables 4.1 and 4.2 for
// one base population, also from members of the genomic base far apart.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::genotypedin1;
using tvxtest::indiv;
using tvxtest::tablerows;

using row = std::vector<std::string>;

struct wgenresult {
  row table1;   // cells of the row of base population 1 in the report file
  row table41;  // counts of Table 4.1
  row table42;  // counts of Table 4.2
};

wgenresult runwgen(const std::vector<indiv>& list) {
  const typeindividuals ind = tvxtest::makeindividuals(list, 1, 0);
  const typebasepop basepop = tvxtest::makebasepop(1);
  const std::int32_t nindiv = static_cast<std::int32_t>(list.size());
  auto out = tvxtest::runreports([&] { computeweightedgenerations(ind, nindiv, basepop); });
  EXPECT_EQ(out.run.status, 0) << out.run.err;
  wgenresult r;
  auto t1 = tablerows(out["TVX_WeightedNrGenerations.log"], "-1");
  auto t4 = tablerows(out["Tessivondra.log"], "all base populations");
  if (t1.size() != 1 || t4.size() != 2) {
    ADD_FAILURE() << out["TVX_WeightedNrGenerations.log"] << out["Tessivondra.log"];
    return r;
  }
  r.table1 = row(t1[0].begin() + 1, t1[0].end());
  r.table41 = row(t4[0].begin() + 1, t4[0].end());
  r.table42 = row(t4[1].begin() + 1, t4[1].end());
  return r;
}

// Counts of a class table with the one base population in class k (0: in none).
row onein(int nclasses, int k) {
  row counts(static_cast<std::size_t>(nclasses), "0");
  if (k > 0) counts[static_cast<std::size_t>(k - 1)] = "1";
  return counts;
}

std::vector<indiv> founders(int n, float c) { return std::vector<indiv>(static_cast<std::size_t>(n), genotypedin1(1, c)); }

// Weighted sizes around the bounds of Table 4.1 ("0-2" .. "100+"), all from generation 1,
// and a size built from terms too small for a 32-bit sum.
TEST(WeightedGenerations, WeightedSizeClasses) {
  struct sizecase {
    std::vector<indiv> list;
    row table1;
    int class41;
  };
  const sizecase cases[] = {
      {{}, {"0", "No info"}, 1},
      {founders(2, 1.0f) + founders(1, 0.49f), {"2.49", "0.00"}, 1},
      {founders(2, 1.0f) + founders(1, 0.5f), {"2.50", "0.00"}, 2},
      {founders(100, 1.0f) + founders(1, 0.49f), {"100.49", "0.00"}, 6},
      {founders(100, 1.0f) + founders(1, 0.5f), {"100.50", "0.00"}, 7},
      // 2.5 - 2^-22 and four terms of 2^-24: lost one by one on a 32-bit sum, their 64-bit
      // sum reaches 2.5.
      {founders(2, 1.0f) + founders(1, 0.5f - std::ldexp(1.0f, -22)) + founders(4, std::ldexp(1.0f, -24)),
       {"2.50", "0.00"}, 2},
  };
  for (const sizecase& c : cases) {
    wgenresult r = runwgen(c.list);
    EXPECT_EQ(r.table1, c.table1) << c.list.size() << " individuals";
    EXPECT_EQ(r.table41, onein(7, c.class41)) << c.list.size() << " individuals";
  }
}

// Weighted average numbers of generations around the bounds of Table 4.2 ("0" .. "10+"),
// and base populations without information, which Table 4.2 leaves out.
TEST(WeightedGenerations, AverageGenerationClasses) {
  const float belowone = std::nextafter(1.0f, 0.0f);   // 0.99999994
  struct gencase {
    const char* what;
    std::vector<indiv> list;
    row table1;
    int class42;
  };
  const gencase cases[] = {
      {"generation 1 only", {genotypedin1(1, 1.0f)}, {"1.00", "0.00"}, 1},
      // sums 2.0 and 0.99999994: the mean 0.49999997 plus 0.5 rounds to 1.0 in 32-bit
      {"just below 0.5",
       {genotypedin1(2, belowone), genotypedin1(1, 1.0f), genotypedin1(1, std::ldexp(1.0f, -24))},
       {"2.00", "0.50"},
       2},
      {"0.5", {genotypedin1(2, 0.5f), genotypedin1(1, 0.5f)}, {"1.00", "0.50"}, 2},
      {"c * q of 0.25 at generation 3", {genotypedin1(3, 0.5f, 0.5f)}, {"0.25", "2.00"}, 2},
      {"5/3", {genotypedin1(2, 1.0f, 0.5f), genotypedin1(4, 0.5f, 0.5f)}, {"0.75", "1.67"}, 2},
      {"2.25", {genotypedin1(3, 0.75f), genotypedin1(4, 0.25f)}, {"1.00", "2.25"}, 2},
      {"2.5", {genotypedin1(3, 0.5f), genotypedin1(4, 0.5f)}, {"1.00", "2.50"}, 3},
      {"10", {genotypedin1(11, 1.0f)}, {"1.00", "10.00"}, 4},
      {"10.5", {genotypedin1(11, 0.5f), genotypedin1(12, 0.5f)}, {"1.00", "10.50"}, 5},
      {"c equal to 1.0E-8 is left out", {genotypedin1(2, 1.0E-8f)}, {"0", "No info"}, 0},
      {"weighted size below 1.0E-8", {genotypedin1(2, 2.0E-8f, 0.25f)}, {"0", "No info"}, 0},
  };
  for (const gencase& c : cases) {
    wgenresult r = runwgen(c.list);
    EXPECT_EQ(r.table1, c.table1) << c.what;
    EXPECT_EQ(r.table42, onein(5, c.class42)) << c.what;
  }
}

// Members of the genomic base far apart in a large table, at the ends and on both sides of
// multiples of 4096, each count once: distances 0, 1, 3, 7, 15 and 31 give 57 / 6 = 9.5.
TEST(WeightedGenerations, MembersFarApartInALargeTable) {
  std::vector<indiv> list(10000, genotypedin1(1, 0.0f));
  const int members[] = {1, 4096, 4097, 8192, 8193, 10000};
  int generation = 1;
  for (int i : members) {
    list[static_cast<std::size_t>(i - 1)] = genotypedin1(generation, 1.0f);
    generation *= 2;
  }
  wgenresult r = runwgen(list);
  EXPECT_EQ(r.table1, (row{"6.00", "9.50"}));
}

TEST(WeightedGenerations, QRowNamingNoBasePopulationIsAnInternalError) {
  indiv x = genotypedin1(1, 1.0f);
  x.q = {{1, 0.5f}, {2, 0.5f}};
  const typeindividuals ind = tvxtest::makeindividuals({x}, 2, 0);
  const typebasepop basepop = tvxtest::makebasepop(1);
  auto out = tvxtest::runreports([&] { computeweightedgenerations(ind, 1, basepop); });
  EXPECT_EQ(out.run.status, 2);
  EXPECT_EQ(out.run.err,
            "Tessivondra: internal error: Q row of individual 1 names base population 2 (base "
            "populations are 1 to 1)\n");
}

}  // namespace
}  // namespace tvx
