// Equivalent numbers report: which individuals each analysis takes and with which weight,
// the size classes of Table 2, the effect-trait label in headings and rows, and the sums of
// random tables against a plain computation of them.
#include "reports/equivalentnumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::genotypedin1;
using tvxtest::indiv;
using tvxtest::tablerows;

using row = std::vector<std::string>;

std::vector<indiv> operator*(int n, const indiv& x) { return std::vector<indiv>(static_cast<std::size_t>(n), x); }

// One individual of the given generation with all its genes from base population 1.
indiv member(int generation, int genotyped, float c, int flag) {
  indiv x = genotypedin1(generation, c);
  x.genotyped = genotyped;
  x.flags = {flag};
  return x;
}

// Sums of base population 1 in the genotype, phenotype and genotype-and-phenotype analyses
// of one effect-trait code.
TEST(EquivalentNumbers, AdmittedIndividualsAndGenerationFactor) {
  struct factorcase {
    const char* what;
    indiv x;
    row sums;
  };
  const factorcase cases[] = {
      {"founder, genotyped, contribution 1", member(1, 1, 1.0f, 0), {"1.00", "0.00", "0.00"}},
      {"generation 3", member(3, 1, 1.0f, 0), {"0.25", "0.00", "0.00"}},
      {"generation 0 with a record", member(0, 0, 0.0f, 1), {"0.00", "2.00", "0.00"}},
      {"genotyped without contribution", member(2, 1, 0.0f, 1), {"0.00", "0.50", "0.50"}},
      {"genotyped, contribution and record", member(2, 1, 0.5f, 1), {"0.25", "0.50", "0.50"}},
  };
  const typebasepop basepop = tvxtest::makebasepop(1);
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw"});
  for (const factorcase& c : cases) {
    const typeindividuals ind = tvxtest::makeindividuals({c.x}, 1, 1);
    auto out = tvxtest::runreports([&] { computeequivalentnumbers(ind, 1, efftrait, basepop); });
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    auto rows = tablerows(out["TVX_EquivalentNrBaseIndiv"], "-1");
    ASSERT_EQ(rows.size(), 3u) << c.what;
    EXPECT_EQ((row{rows[0][1], rows[1][1], rows[2][1]}), c.sums) << c.what;
  }
}

// Genotype sums around the bounds of Table 2, from founders, and the title of the column
// that counts each: a class holds the sums whose integer part lies in its range. Sums built
// from terms too small for a 32-bit sum, and contributions at the threshold.
TEST(EquivalentNumbers, SizeClassBoundsAndTitles) {
  struct sizecase {
    std::vector<indiv> list;
    const char* sum;
    const char* title;  // title row 1 of the column of Table 2 that counts it
  };
  const indiv one = genotypedin1(1, 1.0f);
  const indiv almostone = genotypedin1(1, 0.99f);
  const indiv belowone = genotypedin1(1, std::nextafter(1.0f, 0.0f));  // 1 - 2^-24
  const indiv atthreshold = genotypedin1(1, 1.0E-8f);
  const indiv belowthreshold = genotypedin1(1, std::nextafter(1.0E-8f, 0.0f));
  const sizecase cases[] = {
      {{}, "0.00", "< 1"},
      {1 * almostone, "0.99", "< 1"},
      {1 * one, "1.00", "1-2"},
      {2 * one + 1 * almostone, "2.99", "1-2"},
      {3 * one, "3.00", "3-5"},
      {10 * one + 1 * almostone, "10.99", "6-10"},
      {12 * one + 1 * genotypedin1(1, 0.345f), "12.35", "11-20"},
      {50 * one + 1 * almostone, "50.99", "21-50"},
      {100 * one + 1 * almostone, "100.99", "51-100"},
      {101 * one, "101.00", "101+"},
      // 3 - 2^-22 and four terms of 2^-24: each term alone is lost on a 32-bit sum, their
      // 64-bit sum reaches 3.0.
      {2 * one + 1 * genotypedin1(1, 1.0f - std::ldexp(1.0f, -22)) + 4 * genotypedin1(1, std::ldexp(1.0f, -24)),
       "3.00", "3-5"},
      // 1 - 2^-24 and four contributions of 1.0E-8 round to 1.0; the next smaller ones are
      // skipped, so the sum stays below 1.0.
      {1 * belowone + 4 * atthreshold, "1.00", "1-2"},
      {1 * belowone + 4 * belowthreshold, "1.00", "< 1"},
  };
  const typebasepop basepop = tvxtest::makebasepop(1);
  const typeefftrait efftrait = tvxtest::makeefftrait({});
  for (const sizecase& c : cases) {
    const typeindividuals ind = tvxtest::makeindividuals(c.list, 1, 0);
    const std::int32_t nindiv = static_cast<std::int32_t>(c.list.size());
    auto out = tvxtest::runreports([&] { computeequivalentnumbers(ind, nindiv, efftrait, basepop); });
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    auto sums = tablerows(out["TVX_EquivalentNrBaseIndiv"], "-1");
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0][1], c.sum);
    // Title row 1 is the one row of the run log whose first cell is blank.
    const auto titles = tablerows(out["Tessivondra.log"], "");
    ASSERT_EQ(titles.size(), 1u);
    const auto column = std::find(titles[0].begin(), titles[0].end(), c.title);
    ASSERT_NE(column, titles[0].end()) << c.title;
    row want(9, "0");
    want[0] = "Genotyped";
    want[static_cast<std::size_t>(column - titles[0].begin())] = "1";
    EXPECT_EQ(tablerows(out["Tessivondra.log"], "Genotyped"), std::vector<row>{want}) << c.sum;
  }
}

// A label of 30 characters stands whole in the headings and as its first 25 characters in
// both Table 2 rows of its code.
TEST(EquivalentNumbers, LongEffectTraitLabel) {
  const std::string label = "animal_birthweight_of_the_calf";
  ASSERT_EQ(label.size(), 30u);
  const typebasepop basepop = tvxtest::makebasepop(1);
  const typeefftrait efftrait = tvxtest::makeefftrait({label});
  const typeindividuals ind = tvxtest::makeindividuals({member(1, 1, 1.0f, 1)}, 1, 1);
  auto out = tvxtest::runreports([&] { computeequivalentnumbers(ind, 1, efftrait, basepop); });
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  const std::string& report = out["TVX_EquivalentNrBaseIndiv"];
  EXPECT_NE(report.find("trait & effect: " + label + "\n"), std::string::npos) << report;
  row want = {label.substr(0, 25), "0", "1", "0", "0", "0", "0", "0", "0"};
  EXPECT_EQ(tablerows(out["Tessivondra.log"], label.substr(0, 25)), (std::vector<row>{want, want}));
}

// A table of individuals that breaks what the pedigree analysis and the readers guarantee
// ends the run as an internal error.
TEST(EquivalentNumbers, BrokenTableOfIndividualsIsAnInternalError) {
  struct brokencase {
    std::vector<qentry> q;
    int flag;
    const char* message;
  };
  const brokencase cases[] = {
      {{{3, 1.0f}}, 1,
       "Q row of individual 1 names base population 3 (base populations are 1 to 2)"},
      {{{1, 1.0f}}, 2, "presence flag other than 0 or 1 of individual 1"},
  };
  const typebasepop basepop = tvxtest::makebasepop(2);
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw"});
  for (const brokencase& c : cases) {
    indiv x = member(1, 1, 1.0f, c.flag);
    x.q = c.q;
    const typeindividuals ind = tvxtest::makeindividuals({x}, 3, 1);
    auto out = tvxtest::runreports([&] { computeequivalentnumbers(ind, 1, efftrait, basepop); });
    EXPECT_EQ(out.run.status, 2);
    EXPECT_EQ(out.run.err, std::string("Tessivondra: internal error: ") + c.message + "\n");
  }
}

// 200 random individuals of npop base populations and nefftr effect-trait codes, with
// genomic contributions at and around the threshold.
std::vector<indiv> randomindividuals(std::mt19937& rng, int npop, int nefftr, float threshold) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<indiv> list(200);
  for (indiv& x : list) {
    // Deep generations reach gradual underflow of the factor and beyond; base population
    // 1 has only such terms, so that a term rounded otherwise shows in its sums.
    x.generation = pick(4) == 0 ? 120 + pick(80) : pick(30);
    for (int p = 1; p <= npop; ++p)
      if ((p == 1) == (x.generation >= 120) && pick(3) == 0)
        x.q.push_back({p, pick(3) == 0 ? std::ldexp(1.0f, -pick(20)) : unit(rng)});
    const float contributions[] = {0.0f, threshold, std::nextafter(threshold, 0.0f), unit(rng)};
    x.genomicbase = contributions[pick(4)];
    x.genotyped = pick(2);
    for (int c = 0; c < nefftr; ++c) x.flags.push_back(pick(2));
  }
  return list;
}

// Every sum of random tables equals, to the last bit, the plain computation: analysis by
// analysis and base population by base population, the 32-bit terms (w * q) * f of the
// admitted individuals added in individual order to a 64-bit sum, zero terms included.
TEST(EquivalentNumbers, SumsEqualThePlainComputation) {
  const float threshold = 1.0e-8f;
  std::mt19937 rng(7);
  for (int nefftr : {0, 1, 2, 3, 4, 5}) {
    const int npop = 2 + std::uniform_int_distribution<int>(0, 10)(rng);
    const std::vector<indiv> list = randomindividuals(rng, npop, nefftr, threshold);
    const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
    const std::vector<float> sums = sumequivalentnumbers(ind, 200, nefftr, npop);
    ASSERT_EQ(sums.size(), static_cast<std::size_t>((1 + 2 * nefftr) * npop));
    for (int a = 0; a <= 2 * nefftr; ++a) {
      for (int p = 1; p <= npop; ++p) {
        double sum = 0.0;
        for (const indiv& x : list) {
          float w;
          if (a == 0) {
            if (x.genomicbase < threshold) continue;
            w = x.genomicbase;
          } else {
            if (a > nefftr && x.genotyped == 0) continue;
            w = static_cast<float>(x.flags[static_cast<std::size_t>((a - 1) % nefftr)]);
          }
          float q = 0.0f;
          for (const qentry& e : x.q)
            if (e.pop == p) q = e.frac;
          sum += (w * q) * std::ldexp(1.0f, 1 - x.generation);
        }
        const float want = static_cast<float>(sum);
        const float got = sums[static_cast<std::size_t>(a * npop + p - 1)];
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
            << "nefftr " << nefftr << ", analysis " << a << ", base population " << p << ": "
            << got << " against " << want;
      }
    }
  }
}

// A part of the sums split in the middle of a walk, and one half split again later, goes on
// with its halves as one part: the sums of every base population are those of one walk.
TEST(EquivalentNumbers, APartSplitDuringTheWalkSumsAsOnePart) {
  std::mt19937 rng(11);
  constexpr int npop = 9;
  for (int nefftr : {0, 2, 3}) {
    SCOPED_TRACE(std::to_string(nefftr) + " effect-trait codes");
    const std::vector<indiv> list = randomindividuals(rng, npop, nefftr, 1.0e-8f);
    const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
    std::vector<equivalentpart> parts(3);
    startequivalentpart(parts[0], npop, nefftr, 1, npop);
    for (std::int32_t i = 1; i <= 200; ++i) {
      if (i == 80) splitequivalentpart(parts[0], parts[1], 4);  // 1..3 and 4..9
      if (i == 150) splitequivalentpart(parts[1], parts[2], 7);  // 4..6 and 7..9
      const qrowview row = qrow(ind, i);
      for (equivalentpart& part : parts) {
        if (part.npop == 0) continue;  // not made yet
        std::size_t begin = 0, end = 0;
        while (begin < row.size() && row.pop(begin) < part.lo) ++begin;
        for (end = begin; end < row.size() && row.pop(end) <= part.hi;) ++end;
        if (begin < end) addequivalentterms(part, ind, i, row, begin, end);
      }
    }
    std::vector<float> sums((1 + 2 * static_cast<std::size_t>(nefftr)) * npop);
    for (const equivalentpart& part : parts) putequivalentpart(part, sums);
    const std::vector<float> whole = sumequivalentnumbers(ind, 200, nefftr, npop);
    for (std::size_t k = 0; k < whole.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(sums[k]), std::bit_cast<std::uint32_t>(whole[k])) << "sum " << k;
  }
}

}  // namespace
}  // namespace tvx
