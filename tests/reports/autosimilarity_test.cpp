// The auto-similarity analyses on tables of individuals filled directly: the whole report
// file and run-log tables of the seven-individual pedigree, the genomic weight threshold,
// 64-bit sums, base-population counts 0 and 1, and the matrices of random tables against
// a plain computation of them, also when the pass is split among workers and one of them is
// held inside a part.
#include "reports/autosimilarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/channels.h"
#include "platform/workteam.h"
#include "records/records.h"
#include "platform/textfmt.h"
#include "reports/reportrun.h"
#include "reports/reports.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::lines;
using tvxtest::barrow;
using tvxtest::blankcell;
using tvxtest::cellrow;
using tvxtest::joincells;
using tvxtest::leftcell;
using tvxtest::rightcell;
using tvxtest::readfile;

// One individual as the analyses see it.
struct analysedindiv {
  std::vector<qentry> q;  // nonzero Q fractions in base-population order
  float c;                // genomic base contribution
  int g;                  // genotyped flag
  std::vector<int> p;     // presence flag per effect-trait code
};

struct runfiles {
  std::string report;  // TVX_AutoSimilarity.log
  std::string log;     // the run log, holding only this report's tables
};

// Runs computeautosimilarity in this process on the given individuals, npop base
// populations labelled by their negative group code and the effect-trait labels given.
// passbytes, when not 0, bounds the pair sums of one pass over the individuals.
runfiles runanalyses(const std::vector<analysedindiv>& rows, int npop,
                     const std::vector<std::string>& traits, std::size_t passbytes = 0) {
  std::vector<tvxtest::indiv> list;
  for (const analysedindiv& d : rows) {
    tvxtest::indiv x;
    x.q = d.q;
    x.genomicbase = d.c;
    x.genotyped = d.g;
    x.flags = d.p;
    list.push_back(x);
  }
  const int nefftr = static_cast<int>(traits.size());
  const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
  const typebasepop basepop = tvxtest::makebasepop(npop);
  const typeefftrait efftrait = tvxtest::makeefftrait(traits);
  autosimoptions options;
  if (passbytes != 0) options.passbytes = passbytes;
  const std::int32_t nindiv = static_cast<std::int32_t>(rows.size());
  auto out = tvxtest::runreports(
      [&] { computeautosimilarity(ind, nindiv, efftrait, basepop, options); });
  EXPECT_EQ(out.run.status, 0) << out.run.err;
  EXPECT_EQ(out.run.out, "");
  return {out["TVX_AutoSimilarity.log"], out["Tessivondra.log"]};
}

// The summary body row of an analysis in the run log.
std::string summaryrow(const std::string& name, const std::string& npop, const std::string& nnoinfo,
                       const std::string& nunity) {
  return cellrow({leftcell(name), rightcell(npop), rightcell(nnoinfo), rightcell(nunity)});
}

// The pedigree -1 -2 / -1 -1 / 1 2 / 3 -3 / 1 -1 / 3 5 / 2 4 after the pedigree analysis:
// genotyped 1, 3, 5, 6; one genetic effect "animal" with traits bw (present for 1, 2, 3,
// 4, 6) and ww (present for none).
TEST(AutoSimilarity, SevenIndividualsGiveTheHandWrittenReportAndTables) {
  const std::vector<analysedindiv> seven = {
      {{{1, 0.5f}, {2, 0.5f}}, 1.0f, 1, {1, 0}},
      {{{1, 1.0f}}, 0.0f, 0, {1, 0}},
      {{{1, 0.75f}, {2, 0.25f}}, 0.5f, 1, {1, 0}},
      {{{1, 0.375f}, {2, 0.125f}, {3, 0.5f}}, 0.0f, 0, {1, 0}},
      {{{1, 0.75f}, {2, 0.25f}}, 0.5f, 1, {0, 0}},
      {{{1, 0.75f}, {2, 0.25f}}, 0.0f, 1, {1, 0}},
      {{{1, 0.6875f}, {2, 0.0625f}, {3, 0.25f}}, 0.0f, 0, {0, 0}},
  };
  // Three pairs of 8 bytes per analysis: all five analyses in one pass, one or two per pass.
  for (std::size_t passbytes : {std::size_t{0}, std::size_t{24}, std::size_t{48}}) {
    SCOPED_TRACE(passbytes);
    runfiles got = runanalyses(seven, 3, {"animal_bw", "animal_ww"}, passbytes);
    EXPECT_EQ(got.report, readfile(fixture("e2e/seven/expected/TVX_AutoSimilarity.log")));
    EXPECT_EQ(got.log, readfile(fixture("reports/autosim-seven/Tessivondra.log")));
  }
}

// Individual 1 descends from base population 1 only; individual 2 half from each, with
// genomic base contribution c. Base population 2 has information in the genotype analysis
// exactly when individual 2 counts (c > 1.0E-8), and then AS(2, 1) is 1.0.
TEST(AutoSimilarity, GenomicContributionCountsOnlyAboveTheThreshold) {
  struct tcase {
    float c;
    bool counts;
  };
  const tcase cases[] = {
      {0.0f, false},
      {1.0e-8f, false},
      {std::nextafter(1.0e-8f, 1.0f), true},
      {0.5f, true},
  };
  for (const tcase& t : cases) {
    runfiles got =
        runanalyses({{{{1, 1.0f}}, 1.0f, 1, {}}, {{{1, 0.5f}, {2, 0.5f}}, t.c, 1, {}}}, 2, {});
    auto loglines = lines(got.log);
    ASSERT_GT(loglines.size(), 5u);
    EXPECT_EQ(loglines[5], t.counts ? summaryrow("Genotype", "2", "0", "1")
                                    : summaryrow("Genotype", "2", "1", "0"))
        << t.c;
  }
}

// Individual 1 gives base population 1 the fraction 1.0, individuals 2 and 3 each 2^-24:
// in 64-bit the denominator is 1 + 2^-23, in 32-bit it would stay 1.0. With the overlap
// x just above 0.95, AS(1, 2) = x / (1 + 2^-23) lies below 0.95 (no near-unity pair),
// while AS(2, 1) = x / x = 1.0.
TEST(AutoSimilarity, SumsOverIndividualsKeepSmallTermsAfterALargeOne) {
  const float x = std::nextafter(0.95f, 1.0f);
  const float tiny = std::ldexp(1.0f, -24);
  runfiles got = runanalyses(
      {{{{1, 1.0f}, {2, x}}, 1.0f, 1, {}}, {{{1, tiny}}, 1.0f, 1, {}}, {{{1, tiny}}, 1.0f, 1, {}}},
      2, {});
  auto report = lines(got.report);
  ASSERT_GT(report.size(), 6u);
  EXPECT_EQ(report[5], cellrow({leftcell("          -1"), rightcell("0.95"), rightcell("0.95"), rightcell("0.95"),
                            rightcell("0"), rightcell("0")}));
  EXPECT_EQ(report[6], cellrow({leftcell("          -2"), rightcell("1.00"), rightcell("1.00"), rightcell("1.00"),
                            rightcell("0"), rightcell("1")}));
  EXPECT_EQ(lines(got.log)[5], summaryrow("Genotype", "2", "0", "1"));
}

// The overlap sums take small terms after a large one as well: 0.95 plus four terms of 2^-26
// gives the next float above 0.95, while the denominator of population 2 rounds to 1.0, so
// AS(2, 1) is just above 0.95 and counts as near-unity. Summed in 32-bit it stays 0.95.
TEST(AutoSimilarity, OverlapSumsKeepSmallTermsAfterALargeOne) {
  const float tiny = std::ldexp(1.0f, -26);
  const analysedindiv small = {{{1, tiny}, {2, tiny}}, 1.0f, 1, {}};
  runfiles got = runanalyses({{{{1, 0.95f}, {2, 1.0f}}, 1.0f, 1, {}}, small, small, small, small}, 2, {});
  EXPECT_EQ(lines(got.log)[5], summaryrow("Genotype", "2", "0", "2"));
}

// The report section of one analysis with the given per-population and partner rows.
std::string section(const std::string& name, const std::vector<std::string>& poprows,
                    const std::vector<std::string>& partnerrows) {
  std::vector<std::string> out = {
      " " + name, barrow(6),
      cellrow({leftcell("Base population"), rightcell("Minimum"), rightcell("Maximum"), rightcell("Mean"),
           rightcell("Nr pairs with zero"), rightcell("Nr pairs with unity")}),
      cellrow({leftcell("label"), rightcell("auto-similarity"), rightcell("auto-similarity"),
           rightcell("auto-similarity"), rightcell("auto-similarity"), rightcell("auto-similarity")}),
      barrow(6)};
  out.insert(out.end(), poprows.begin(), poprows.end());
  for (const std::string& l :
       {barrow(6), std::string(), std::string(), std::string(), " " + name,
        std::string("  List of pairs with near-unity auto-similarity for "), barrow(11)})
    out.push_back(l);
  std::vector<std::string> t1(11, blankcell), t2(11, blankcell);
  t1[0] = leftcell("Base population");
  t1[1] = rightcell("With");
  t2[0] = leftcell("label");
  t2[1] = rightcell("base populations");
  out.push_back(cellrow(t1));
  out.push_back(cellrow(t2));
  out.push_back(barrow(11));
  out.insert(out.end(), partnerrows.begin(), partnerrows.end());
  for (const std::string& l : {barrow(11), std::string(), std::string(), std::string()})
    out.push_back(l);
  std::string text;
  for (const std::string& l : out) text += l + "\n";
  return text;
}

// The run-log tables with the given summary and histogram body rows.
std::string logtables(const std::vector<std::string>& summary,
                      const std::vector<std::string>& histo) {
  std::string text = " Summary statistics of auto-similarity\n" + barrow(4) + "\n" +
                     cellrow({blankcell, rightcell("Total number of"), rightcell("Base populations"),
                          rightcell("Base populations with")}) +
                     "\n" +
                     cellrow({blankcell, rightcell("base populations"), rightcell("without information"),
                          rightcell("at least one AS > 0.95")}) +
                     "\n" + barrow(4) + "\n";
  for (const std::string& l : summary) text += l + "\n";
  text += barrow(4) + "\n\n\n\n Histogram table of auto-similarity\n" + barrow(11) + "\n";
  std::vector<std::string> t1(11, rightcell("auto-similarity")), t2 = {blankcell};
  t1[0] = blankcell;
  for (const char* b : {"0-0.10", "0.11-0.20", "0.21-0.30", "0.31-0.40", "0.41-0.50", "0.51-0.60",
                        "0.61-0.70", "0.71-0.80", "0.81-0.90", "0.91-1.00"})
    t2.push_back(rightcell(b));
  text += cellrow(t1) + "\n" + cellrow(t2) + "\n" + barrow(11) + "\n";
  for (const std::string& l : histo) text += l + "\n";
  return text + barrow(11) + "\n\n\n\n";
}

std::string zerohisto(const std::string& name) {
  std::vector<std::string> cells(11, rightcell("0"));
  cells[0] = leftcell(name);
  return cellrow(cells);
}

TEST(AutoSimilarity, NoBasePopulationGivesHeadsAndClosesOnly) {
  runfiles got = runanalyses({{{}, 1.0f, 1, {}}}, 0, {});
  EXPECT_EQ(got.report, section("Genotype", {}, {}));
  EXPECT_EQ(got.log, logtables({summaryrow("Genotype", "0", "0", "0")}, {zerohisto("Genotype")}));
}

// One base population has no pair: every analysis reports it without information, and
// the writer still runs for each of the three analyses of one effect-trait code.
TEST(AutoSimilarity, OneBasePopulationHasNoInformationInEveryAnalysis) {
  runfiles got =
      runanalyses({{{{1, 1.0f}}, 1.0f, 1, {1}}, {{{1, 1.0f}}, 0.0f, 0, {1}}}, 1, {"animal_bw"});
  const std::string noinfo =
      cellrow({leftcell("          -1"), leftcell("No information in data!"), blankcell, blankcell, blankcell, blankcell});
  EXPECT_EQ(got.report, section("Genotype", {noinfo}, {}) +
                            section("Phen: animal_bw", {noinfo}, {}) +
                            section("Gen&Phen: animal_bw", {noinfo}, {}));
  EXPECT_EQ(got.log, logtables({summaryrow("Genotype", "1", "1", "0"),
                                summaryrow("Phen: animal_bw", "1", "1", "0"),
                                summaryrow("Gen&Phen: animal_bw", "1", "1", "0")},
                               {zerohisto("Genotype"), zerohisto("Phen: animal_bw"),
                                zerohisto("Gen&Phen: animal_bw")}));
}

// A table of individuals that breaks what the pedigree analysis and the readers guarantee
// ends the run as an internal error.
TEST(AutoSimilarity, BrokenTableOfIndividualsIsAnInternalError) {
  struct brokencase {
    std::vector<qentry> q;
    int flag;
    const char* message;
  };
  const brokencase cases[] = {
      {{{2, 0.5f}, {1, 0.5f}}, 1, "Q row of individual 2 out of base-population order"},
      {{{1, 0.5f}, {1, 0.5f}}, 1, "Q row of individual 2 out of base-population order"},
      {{{1, 0.5f}, {4, 0.5f}}, 1, "Q row of individual 2 out of base-population order"},
      {{{1, 0.5f}, {2, 0.5f}}, 2, "presence flag other than 0 or 1 of individual 2"},
  };
  for (const brokencase& c : cases) {
    tvxtest::indiv x;
    x.q = c.q;
    x.flags = {c.flag};
    tvxtest::indiv first = x;
    first.q = {{1, 1.0f}};
    first.flags = {1};
    const typeindividuals ind = tvxtest::makeindividuals({first, x}, 3, 1);
    const typebasepop basepop = tvxtest::makebasepop(3);
    const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw"});
    auto out = tvxtest::runreports([&] { computeautosimilarity(ind, 2, efftrait, basepop); });
    EXPECT_EQ(out.run.status, 2) << c.message;
    EXPECT_EQ(out.run.err, std::string("Tessivondra: internal error: ") + c.message + "\n");
  }
}

// The fraction of base population k in x's Q row (0 when the row has none).
float qfraction(const tvxtest::indiv& x, int k) {
  for (const qentry& e : x.q)
    if (e.pop == k) return e.frac;
  return 0.0f;
}

// The 64-bit overlap sums of analysis a (0 genotype, 1..nefftr phenotype, nefftr+1..2 nefftr
// genotype-and-phenotype) over every pair (i, j), i < j, in the order of the pass's sums
// ((1, 2), (1, 3), ..., (2, 3), ...), computed the plain way: each term formed in 32-bit and
// added to a 64-bit sum from +0.0 in individual order, zero terms included.
std::vector<double> plainpairsums(const std::vector<tvxtest::indiv>& list, int npop, int nefftr, int a) {
  const int code = a > nefftr ? a - nefftr : a;
  std::vector<double> sums;
  for (int i = 1; i < npop; ++i) {
    for (int j = i + 1; j <= npop; ++j) {
      double sum = 0.0;
      for (const tvxtest::indiv& x : list) {
        const float overlap = std::min(qfraction(x, i), qfraction(x, j));
        if (a == 0) {
          if (x.genomicbase > 1.0e-8f) sum += x.genomicbase * overlap;
        } else if (a <= nefftr || x.genotyped != 0) {
          sum += overlap * static_cast<float>(x.flags[static_cast<std::size_t>(code - 1)]);
        }
      }
      sums.push_back(sum);
    }
  }
  return sums;
}

// The matrix of analysis a computed the plain way: the denominators and the overlap sums of
// plainpairsums, every individual's term formed in 32-bit and added to a 64-bit sum from +0.0
// in individual order.
std::vector<float> plainautosim(const std::vector<tvxtest::indiv>& list, int npop, int nefftr,
                                int a) {
  std::vector<float> denom(static_cast<std::size_t>(npop) + 1);
  for (int k = 1; k <= npop; ++k) {
    double sum = 0.0;
    for (const tvxtest::indiv& x : list) {
      if (a == 0) {
        if (std::fabs(x.genomicbase) > 1.0e-8f) sum += x.genomicbase * qfraction(x, k);
      } else if (a <= nefftr || x.genotyped == 1) {
        sum += qfraction(x, k);
      }
    }
    denom[static_cast<std::size_t>(k)] = static_cast<float>(sum);
  }
  const std::vector<double> sums = plainpairsums(list, npop, nefftr, a);
  std::vector<float> m(static_cast<std::size_t>(npop) * static_cast<std::size_t>(npop), -1.0f);
  std::size_t pair = 0;
  for (int i = 1; i < npop; ++i) {
    for (int j = i + 1; j <= npop; ++j) {
      const float n = static_cast<float>(sums[pair++]);
      const float di = denom[static_cast<std::size_t>(i)];
      const float dj = denom[static_cast<std::size_t>(j)];
      if (di != 0.0f) m[static_cast<std::size_t>((i - 1) * npop + j - 1)] = n / di;
      if (dj != 0.0f) m[static_cast<std::size_t>((j - 1) * npop + i - 1)] = n / dj;
    }
  }
  return m;
}

// Random individuals: Q rows of up to maxrow base populations with fractions of every
// size (so that the 64-bit sums round), genomic base contributions around the threshold
// and negative ones, genotyped flags 0, 1 and 2, presence flags 0 and 1.
std::vector<tvxtest::indiv> randomindividuals(std::mt19937& rng, int nindiv, int npop, int nefftr,
                                              int maxrow) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<tvxtest::indiv> list(static_cast<std::size_t>(nindiv));
  std::vector<int> pops(static_cast<std::size_t>(npop));
  for (tvxtest::indiv& x : list) {
    for (int k = 0; k < npop; ++k) pops[static_cast<std::size_t>(k)] = k + 1;
    std::shuffle(pops.begin(), pops.end(), rng);
    const int len = npop == 0 ? 0 : pick(std::min(npop, maxrow) + 1);
    std::sort(pops.begin(), pops.begin() + len);
    for (int k = 0; k < len; ++k) {
      const float frac = pick(3) == 0 ? std::ldexp(1.0f, -pick(30)) : unit(rng) + 1.0e-6f;
      x.q.push_back({pops[static_cast<std::size_t>(k)], frac});
    }
    const float contributions[] = {0.0f, 1.0e-8f, std::nextafter(1.0e-8f, 1.0f), -0.5f,
                                   unit(rng), unit(rng), unit(rng)};
    x.genomicbase = contributions[pick(7)];
    x.genotyped = pick(10) == 0 ? 2 : pick(2);
    for (int e = 0; e < nefftr; ++e) x.flags.push_back(pick(2));
  }
  return list;
}

// Whatever the number of analyses per pass, every matrix equals the plain computation to
// the last bit, for phenotype sums of widths 0 to 10 and rows up to every base population.
TEST(AutoSimilarity, MatricesEqualThePlainComputation) {
  struct tcase {
    int npop, nefftr, nindiv, maxrow;
  };
  const tcase cases[] = {{0, 1, 10, 0},   {1, 2, 20, 1},   {2, 0, 60, 2},   {7, 1, 300, 7},
                         {13, 4, 400, 8}, {9, 5, 300, 9},  {30, 3, 300, 12}, {5, 2, 200, 5},
                         {11, 10, 200, 6}};
  std::mt19937 rng(20240611);
  for (const tcase& t : cases) {
    SCOPED_TRACE("npop " + std::to_string(t.npop) + ", nefftr " + std::to_string(t.nefftr));
    const std::vector<tvxtest::indiv> list =
        randomindividuals(rng, t.nindiv, t.npop, t.nefftr, t.maxrow);
    const typeindividuals ind = tvxtest::makeindividuals(list, t.npop, t.nefftr);
    const int nanalyses = 1 + 2 * t.nefftr;
    std::vector<std::vector<float>> plain;
    for (int a = 0; a < nanalyses; ++a) plain.push_back(plainautosim(list, t.npop, t.nefftr, a));
    for (int pergroup : {nanalyses, 1, 2, 3}) {
      for (int first = 0; first < nanalyses; first += pergroup) {
        const int last = std::min(first + pergroup, nanalyses) - 1;
        const typeautosimpass pass =
            sumautosimpass(ind, t.nindiv, t.nefftr, t.npop, first, last);
        for (int a = first; a <= last; ++a) {
          typeautosim m;
          m.npop = t.npop;
          m.v.assign(static_cast<std::size_t>(t.npop * t.npop), 0.0f);
          fillautosim(m, pass, a);
          const std::vector<float>& want = plain[static_cast<std::size_t>(a)];
          for (std::size_t k = 0; k < want.size(); ++k)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(m.v[k]), std::bit_cast<std::uint32_t>(want[k]))
                << "analysis " << a << " of pass " << first << ".." << last << ", element " << k
                << ": " << m.v[k] << " against " << want[k];
        }
      }
    }
  }
}

// The 64-bit overlap sums of analysis a in pass s, in the order of plainpairsums.
std::vector<double> passpairsums(const typeautosimpass& s, int a) {
  const pairsums& sums = a == 0 ? s.genotype : a <= s.nefftr ? s.phen : s.genphen;
  const std::size_t stride = a == 0 ? 1 : static_cast<std::size_t>(a <= s.nefftr ? s.nphen : s.ngenphen);
  const std::size_t column = a == 0 ? 0 : static_cast<std::size_t>(a <= s.nefftr ? a - s.phenfirst : a - s.nefftr - s.genphenfirst);
  std::vector<double> out;
  for (std::size_t p = 0; p < autosimpairs(s.npop); ++p) out.push_back(sums[p * stride + column]);
  return out;
}

// A pass split by base populations, on a team of three workers or on this thread, gives
// every overlap sum of the plain computation and every denominator of one walk to the last
// bit, however the base populations are cut: parts of one
// base population, more parts asked for than there are base populations, uneven parts,
// base populations that no individual reaches, and walks over several blocks of
// individuals (8192 each), more than are checked ahead of the parts (16).
TEST(AutoSimilarity, SplitsByBasePopulationGiveTheSumsOfOneWalk) {
  struct splitcase {
    const char* what;
    int npop, nefftr, nindiv, maxrow;
    int spread;  // the rows' base populations p become p * spread (0: as drawn)
    std::vector<std::vector<poprange>> splits;  // besides those of autosimranges
  };
  const splitcase cases[] = {
      {"one base population", 1, 2, 50, 1, 0, {}},
      {"more parts than base populations", 3, 1, 300, 3, 0, {{{1, 1}, {2, 2}, {3, 3}}}},
      {"uneven parts", 9, 3, 400, 9, 0, {{{1, 1}, {2, 8}, {9, 9}}, {{1, 7}, {8, 9}}}},
      {"base populations no individual reaches", 16, 2, 400, 6, 2, {{{1, 4}, {5, 12}, {13, 16}}}},
      {"several blocks of individuals", 7, 2, 20000, 7, 0, {{{1, 2}, {3, 4}, {5, 7}}}},
      {"more blocks than are checked ahead", 4, 1, 170000, 3, 0, {{{1, 1}, {2, 2}, {3, 4}}}},
  };
  std::mt19937 rng(7029);
  workteam team;
  startteam(team, 3);
  for (const splitcase& t : cases) {
    SCOPED_TRACE(t.what);
    const int drawn = t.spread > 0 ? t.npop / t.spread - 2 : t.npop;
    std::vector<tvxtest::indiv> list = randomindividuals(rng, t.nindiv, drawn, t.nefftr, t.maxrow);
    // Some tiny fractions among the others, so that the 64-bit sums round and any other
    // order of the individuals shows.
    for (std::size_t k = 0; k < list.size(); k += 5)
      if (!list[k].q.empty()) list[k].q.back().frac = std::ldexp(list[k].q.back().frac, -45);
    if (t.spread > 0)
      for (tvxtest::indiv& x : list)
        for (qentry& e : x.q) e.pop *= t.spread;
    const typeindividuals ind = tvxtest::makeindividuals(list, t.npop, t.nefftr);
    std::vector<std::vector<poprange>> splits = t.splits;
    for (int parts : {2, 3, t.npop + 3}) splits.push_back(autosimranges(ind, t.nindiv, t.npop, parts));
    const int last = 2 * t.nefftr;
    std::vector<std::vector<double>> plain;
    for (int a = 0; a <= last; ++a) plain.push_back(plainpairsums(list, t.npop, t.nefftr, a));
    const auto bits = [](const std::vector<double>& v) {
      std::vector<std::uint64_t> out;
      for (double d : v) out.push_back(std::bit_cast<std::uint64_t>(d));
      return out;
    };
    for (int first : {0, 1}) {
      const typeautosimpass oneway = sumautosimpass(ind, t.nindiv, t.nefftr, t.npop, first, last);
      for (int a = first; a <= last; ++a) EXPECT_EQ(bits(passpairsums(oneway, a)), bits(plain[a])) << "analysis " << a;
      for (const std::vector<poprange>& split : splits) {
        SCOPED_TRACE(std::to_string(split.size()) + " parts, first part up to " + std::to_string(split[0].hi));
        for (workteam* on : {&team, static_cast<workteam*>(nullptr)}) {
          const typeautosimpass pass = sumautosimpass(ind, t.nindiv, t.nefftr, t.npop, first, last, split, on);
          for (int a = first; a <= last; ++a) EXPECT_EQ(bits(passpairsums(pass, a)), bits(plain[a])) << "analysis " << a;
          EXPECT_EQ(pass.sumgenomicbase.values, oneway.sumgenomicbase.values);
          EXPECT_EQ(pass.sumall.values, oneway.sumall.values);
          EXPECT_EQ(pass.sumgenotyped.values, oneway.sumgenotyped.values);
        }
      }
    }
  }
}

// A worker held inside a part's block (as the system may keep it off its processor) holds up
// no other part: they get every block meanwhile. Let go once a second part has every block,
// while the third is still held at its last, the first goes on with its blocks checked again
// for it where their first checks have gone, and is split among the workers, as fewer parts
// than workers are left; the sums are those of one walk to the last bit.
TEST(AutoSimilarity, AWorkerHeldInAPartHoldsUpOnlyThatPart) {
  constexpr int npop = 12, nefftr = 2, nindiv = 120000;  // 15 blocks of individuals
  std::mt19937 rng(4711);
  std::vector<tvxtest::indiv> list = randomindividuals(rng, nindiv, npop, nefftr, 8);
  for (std::size_t k = 0; k < list.size(); k += 5)
    if (!list[k].q.empty()) list[k].q.back().frac = std::ldexp(list[k].q.back().frac, -45);
  const typeindividuals ind = tvxtest::makeindividuals(list, npop, nefftr);
  const typeautosimpass oneway = sumautosimpass(ind, nindiv, nefftr, npop, 0, 2 * nefftr);
  const std::vector<poprange> ranges = autosimranges(ind, nindiv, npop, 3);
  ASSERT_EQ(ranges.size(), 3u);
  struct watch {
    std::mutex lock;
    std::vector<std::int64_t> last = std::vector<std::int64_t>(64, -1);   // per part: the last block begun
    std::vector<std::int64_t> added = std::vector<std::int64_t>(64, -1);  // and the last added
    std::atomic<bool> held0{false}, held2{false};
    std::atomic<int> waitedout{0};  // holds that ended without what they waited for
    // Waits until done holds of last and added, a minute at most (what the holds wait for
    // comes sooner however busy the machine, unless the walk is at fault).
    void waitfor(const std::function<bool(const std::vector<std::int64_t>&, const std::vector<std::int64_t>&)>& done) {
      for (int ms = 0; ms < 60000; ++ms) {
        {
          const std::lock_guard<std::mutex> hold(lock);
          if (done(last, added)) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      waitedout.fetch_add(1);
    }
  } seen;
  walkhook hook;
  hook.context = &seen;
  hook.onblock = [](void* context, int part, std::int64_t block) {
    watch& w = *static_cast<watch*>(context);
    {
      const std::lock_guard<std::mutex> hold(w.lock);
      w.last.at(static_cast<std::size_t>(part)) = block;
    }
    // Part 0 is held at block 3 until part 1 has every block and part 2 has begun its last,
    // and part 2 at its last until part 0 has gone on to block 8.
    if (part == 0 && block == 3 && !w.held0.exchange(true))
      w.waitfor([](const std::vector<std::int64_t>& l, const std::vector<std::int64_t>& a) {
        return a[1] == 14 && l[2] == 14;
      });
    if (part == 2 && block == 14 && !w.held2.exchange(true))
      w.waitfor([](const std::vector<std::int64_t>& l, const std::vector<std::int64_t>&) { return l[0] >= 8; });
  };
  hook.onadded = [](void* context, int part, std::int64_t block) {
    watch& w = *static_cast<watch*>(context);
    const std::lock_guard<std::mutex> hold(w.lock);
    w.added.at(static_cast<std::size_t>(part)) = block;
  };
  workteam team;
  startteam(team, 3);
  const typeautosimpass pass = sumautosimpass(ind, nindiv, nefftr, npop, 0, 2 * nefftr, ranges, &team, hook);
  EXPECT_EQ(seen.waitedout.load(), 0) << "the other parts waited";
  EXPECT_TRUE(seen.held0.load() && seen.held2.load());
  EXPECT_NE(std::find_if(seen.last.begin() + 3, seen.last.end(), [](std::int64_t b) { return b >= 0; }),
            seen.last.end())
      << "no part was split off";
  const auto bits = [](const typeautosimpass& s, int a) {
    std::vector<std::uint64_t> out;
    for (double d : passpairsums(s, a)) out.push_back(std::bit_cast<std::uint64_t>(d));
    return out;
  };
  for (int a = 0; a <= 2 * nefftr; ++a) EXPECT_EQ(bits(pass, a), bits(oneway, a)) << "analysis " << a;
  EXPECT_EQ(pass.sumgenomicbase.values, oneway.sumgenomicbase.values);
  EXPECT_EQ(pass.sumall.values, oneway.sumall.values);
  EXPECT_EQ(pass.sumgenotyped.values, oneway.sumgenotyped.values);
}

// The ranges cover the base populations in order, each at least one, as many as asked for
// when there are enough base populations with work, and never more.
TEST(AutoSimilarity, RangesCoverTheBasePopulationsInOrder) {
  std::mt19937 rng(3);
  for (int npop : {0, 1, 2, 5, 40}) {
    const std::vector<tvxtest::indiv> list = randomindividuals(rng, 500, npop, 1, 8);
    const typeindividuals ind = tvxtest::makeindividuals(list, npop, 1);
    for (int parts : {1, 2, 4, 7, 100}) {
      const std::vector<poprange> ranges = autosimranges(ind, 500, npop, parts);
      ASSERT_FALSE(ranges.empty());
      EXPECT_LE(static_cast<int>(ranges.size()), std::max(1, std::min(parts, npop)));
      EXPECT_EQ(ranges.front().lo, 1);
      EXPECT_EQ(ranges.back().hi, npop);
      for (std::size_t r = 0; r < ranges.size(); ++r) {
        EXPECT_LE(ranges[r].lo, std::max(ranges[r].hi, 1));
        if (r > 0) {
          EXPECT_EQ(ranges[r].lo, ranges[r - 1].hi + 1);
        }
      }
      if (npop >= 40 && parts <= 7) {
        EXPECT_EQ(static_cast<int>(ranges.size()), parts);
      }
    }
  }
}

// A split pass over a broken table stops where one walk stops: at the lowest individual met,
// and of one individual at its row out of order before its presence flags, whichever part
// meets it and whichever part checks its row whole (the parts take the blocks of 8192
// individuals in turn).
TEST(AutoSimilarity, SplitPassStopsWhereOneWalkStops) {
  enum class fault { roworder, hiddenorder, flag, both };
  struct stopcase {
    const char* what;
    std::vector<std::pair<int, fault>> faults;
    const char* message;
  };
  const stopcase cases[] = {
      {"row out of order, then a flag", {{9000, fault::roworder}, {15000, fault::flag}},
       "Q row of individual 9000 out of base-population order"},
      {"a flag, then a row out of order", {{100, fault::flag}, {9000, fault::roworder}},
       "presence flag other than 0 or 1 of individual 100"},
      {"two rows out of order in blocks checked by other parts", {{17000, fault::roworder}, {12000, fault::roworder}},
       "Q row of individual 12000 out of base-population order"},
      {"disorder before the entries of the parts that read the row", {{16500, fault::hiddenorder}},
       "Q row of individual 16500 out of base-population order"},
      {"row and flag of one individual", {{9001, fault::both}}, "Q row of individual 9001 out of base-population order"},
  };
  const int npop = 6, nindiv = 20000;
  const std::vector<poprange> split = {{1, 2}, {3, 4}, {5, 6}};
  const typeefftrait efftrait = tvxtest::makeefftrait({"animal_bw"});
  workteam team;
  startteam(team, 3);
  for (const stopcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<tvxtest::indiv> list(static_cast<std::size_t>(nindiv));
    for (std::size_t k = 0; k < list.size(); ++k) {
      list[k].q = {{static_cast<int>(k % 3) + 1, 0.5f}, {static_cast<int>(k % 3) + 4, 0.5f}};
      list[k].flags = {static_cast<int>(k % 2)};
    }
    for (const auto& [i, kind] : c.faults) {
      tvxtest::indiv& x = list[static_cast<std::size_t>(i - 1)];
      if (kind == fault::roworder) x.q = {{5, 0.5f}, {2, 0.5f}};
      if (kind == fault::both) x.q = {{1, 0.25f}, {4, 0.25f}, {3, 0.5f}};  // part 1..2 reads its flags
      if (kind == fault::hiddenorder) x.q = {{4, 0.25f}, {3, 0.25f}, {6, 0.5f}};
      if (kind == fault::flag || kind == fault::both) x.flags = {2};
    }
    const typeindividuals ind = tvxtest::makeindividuals(list, npop, 1);
    const std::string want = std::string("Tessivondra: internal error: ") + c.message + "\n";
    const auto oneway = tvxtest::runinprocess([&] { sumautosimpass(ind, nindiv, 1, npop, 0, 2); });
    EXPECT_EQ(oneway.err, want);
    for (workteam* on : {&team, static_cast<workteam*>(nullptr)}) {
      const auto split3 = tvxtest::runinprocess([&] { sumautosimpass(ind, nindiv, 1, npop, 0, 2, split, on); });
      EXPECT_EQ(split3.status, 2);
      EXPECT_EQ(split3.err, want);
    }
  }
}

}  // namespace
}  // namespace tvx
