// The auto-similarity analyses: computeautosimilarity (reports.h).
//
// For every pair of base populations i < j an analysis builds the overlap sum N(i, j) over
// the individuals it takes and divides it by the denominator of each side:
// AS(i, j) = N(i, j) / D(i) and AS(j, i) = N(i, j) / D(j), -1.0 where the denominator is
// 0.0. The analyses, in report order:
//   1           genotype analysis: individuals with c > 1.0E-8, term c * min(q(i), q(j)),
//               denominator sum of c * q(k) over individuals with |c| > 1.0E-8;
//   1 + e       phenotype analysis of effect-trait code e: every individual, term
//               min(q(i), q(j)) * p(e), denominator sum of q(k) over all individuals;
//   1+nefftr+e  genotype-and-phenotype analysis of code e: genotyped individuals, term
//               min(q(i), q(j)) * p(e), denominator sum of q(k) over genotyped individuals.
// Here q is an individual's Q row, c its genomic base contribution, p(e) its presence flag.
//
// Arithmetic: each term is formed in 32-bit reals; the sums over individuals add the terms
// in internal-code order in 64-bit reals (32-bit sums stop growing on national pedigrees)
// and are rounded to 32-bit when finished; the quotients are 32-bit.
//
// Work: the individuals are visited once per group of analyses, in code order, and each
// adds its terms only to the pairs of its nonzero Q entries (min(q(i), q(j)) is 0.0
// otherwise); an individual that an analysis does not take adds nothing to it. The
// accumulators of one analysis are the npop(npop-1)/2 pairs in 64-bit; the groups are as
// large as a fixed memory budget allows (usually all analyses in one pass).
#include "reports/autosimilarity.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "driver/channels.h"
#include "driver/stops.h"
#include "driver/tablewriter.h"
#include "driver/textfmt.h"
#include "reports/reports.h"

namespace tvx {

std::size_t autosimpassbytes = std::size_t{512} << 20;

namespace {

// Genomic weight threshold (the 32-bit real nearest to 1.0E-8).
constexpr float genomicthreshold = 1.0e-8f;

// The three denominators of every base population 1..npop, rounded to 32-bit.
struct denominators {
  std::vector<float> sumgenomicbase;  // genotype analysis
  std::vector<float> sumgenotyped;    // genotype-and-phenotype analyses
  std::vector<float> sumall;          // phenotype analyses
};

// Index of the pair (a, b), 1 <= a < b <= npop, among the npop(npop-1)/2 pairs, given the
// start of a's pairs.
inline std::size_t pairindex(const std::vector<std::size_t>& pairstart, std::int32_t a,
                             std::int32_t b) {
  return pairstart[static_cast<std::size_t>(a)] + static_cast<std::size_t>(b - a - 1);
}

// Sums the denominators over individuals 1..nindiv in 64-bit and rounds them. Checks on the
// way that every Q row lists base populations 1..npop in ascending order (the pair
// accumulation relies on it); a row that does not is an internal error.
denominators sumdenominators(const typeindividuals& ind, std::int32_t nindiv, std::int32_t npop) {
  const std::size_t n = static_cast<std::size_t>(npop) + 1;
  std::vector<double> genomicbase(n, 0.0), genotyped(n, 0.0), all(n, 0.0);
  for (std::int32_t iindiv = 1; iindiv <= nindiv; ++iindiv) {
    const float c = ind.genomicbase[static_cast<std::size_t>(iindiv)];
    const bool isgenotyped = ind.genotyped[static_cast<std::size_t>(iindiv)] == 1;
    const bool hasweight = std::fabs(c) > genomicthreshold;
    std::int32_t previous = 0;
    for (const qentry& e : ggcovrow(ind, iindiv)) {
      if (e.pop <= previous || e.pop > npop)
        internalerror("Q row of individual " + std::to_string(iindiv) +
                      " out of base-population order");
      previous = e.pop;
      const std::size_t k = static_cast<std::size_t>(e.pop);
      all[k] += e.frac;
      if (isgenotyped) genotyped[k] += e.frac;
      if (hasweight) {
        const float term = c * e.frac;
        genomicbase[k] += term;
      }
    }
  }
  denominators d;
  d.sumgenomicbase.assign(genomicbase.begin(), genomicbase.end());
  d.sumgenotyped.assign(genotyped.begin(), genotyped.end());
  d.sumall.assign(all.begin(), all.end());
  return d;
}

// Analysis a (0 = genotype, 1..nefftr phenotype, nefftr+1..2 nefftr genotype-and-phenotype)
// takes individual iindiv with the weight returned (c, or the presence flag as a real);
// 0.0 when it does not take it.
inline float analysisweight(const typeindividuals& ind, std::int32_t iindiv, std::int32_t a,
                            std::int32_t nefftr) {
  const std::size_t i = static_cast<std::size_t>(iindiv);
  if (a == 0) {
    const float c = ind.genomicbase[i];
    return c > genomicthreshold ? c : 0.0f;
  }
  if (a > nefftr && ind.genotyped[i] == 0) return 0.0f;
  const std::int32_t e = a > nefftr ? a - nefftr : a;
  return static_cast<float>(ind.effecttrait[etindex(ind, iindiv, e)]);
}

// Overlap sums of analyses first..last (numbers as in analysisweight) over individuals
// 1..nindiv, in 64-bit: npairs per analysis, analysis after analysis.
std::vector<double> overlapsums(const typeindividuals& ind, std::int32_t nindiv,
                                std::int32_t nefftr, const std::vector<std::size_t>& pairstart,
                                std::size_t npairs, std::int32_t first, std::int32_t last) {
  const std::size_t nanalyses = static_cast<std::size_t>(last - first + 1);
  std::vector<double> acc(nanalyses * npairs, 0.0);

  struct pairterm {
    std::size_t pair;
    float overlap;  // min(q(i), q(j))
  };
  std::vector<pairterm> terms;
  std::vector<std::size_t> takenby;  // analyses (relative to first) that take the individual
  std::vector<float> weight;
  for (std::int32_t iindiv = 1; iindiv <= nindiv; ++iindiv) {
    std::span<const qentry> row = ggcovrow(ind, iindiv);
    if (row.size() < 2) continue;
    takenby.clear();
    weight.clear();
    for (std::int32_t a = first; a <= last; ++a) {
      float w = analysisweight(ind, iindiv, a, nefftr);
      if (w == 0.0f) continue;
      takenby.push_back(static_cast<std::size_t>(a - first));
      weight.push_back(w);
    }
    if (takenby.empty()) continue;
    terms.clear();
    for (std::size_t x = 0; x < row.size(); ++x) {
      const std::size_t start = pairstart[static_cast<std::size_t>(row[x].pop)];
      for (std::size_t y = x + 1; y < row.size(); ++y)
        terms.push_back({start + static_cast<std::size_t>(row[y].pop - row[x].pop - 1),
                         std::min(row[x].frac, row[y].frac)});
    }
    for (std::size_t t = 0; t < takenby.size(); ++t) {
      double* sums = acc.data() + takenby[t] * npairs;
      const float w = weight[t];
      for (const pairterm& p : terms) {
        const float term = p.overlap * w;
        sums[p.pair] += term;
      }
    }
  }
  return acc;
}

// Fills m from the overlap sums of one analysis (rounded to 32-bit here) and its
// denominators.
void fillautosim(typeautosim& m, const double* overlap, const std::vector<std::size_t>& pairstart,
                 const std::vector<float>& denom) {
  std::fill(m.v.begin(), m.v.end(), noinformation);
  for (std::int32_t i = 1; i < m.npop; ++i) {
    for (std::int32_t j = i + 1; j <= m.npop; ++j) {
      const float sumautosim = static_cast<float>(overlap[pairindex(pairstart, i, j)]);
      const float di = denom[static_cast<std::size_t>(i)];
      const float dj = denom[static_cast<std::size_t>(j)];
      if (di != 0.0f) autosimat(m, i, j) = sumautosim / di;
      if (dj != 0.0f) autosimat(m, j, i) = sumautosim / dj;
    }
  }
}

// Name of analysis a, as the report and the run-log tables show it.
std::string analysislabel(const typeefftrait& efftrait, std::int32_t a) {
  const std::int32_t nefftr = efftrait.nefftr;
  if (a == 0) return "Genotype";
  const std::int32_t e = a > nefftr ? a - nefftr : a;
  const std::string trait(trimright(efftrait.label[static_cast<std::size_t>(e)]));
  return (a > nefftr ? "Gen&Phen: " : "Phen: ") + trait;
}

// Writes to the run log the title line, then a table of ncols columns with the two title
// rows titles and the body rows 1.. of rows.
void writelogtable(const std::string& title, int ncols, const std::vector<std::string>& titles,
                   const tablelines& rows) {
  io::writefreespaced(io::unit_log, {title});
  writetableheader(2, ncols, titles, io::unit_log);
  for (std::size_t r = 1; r < rows.size(); ++r) writetablebodyline(ncols, rows[r], io::unit_log);
  writetableclose(ncols, io::unit_log);
}

// The run log's summary table: one row per analysis.
void writesummarytable(const tablelines& statstablelines) {
  // Title row 1, then title row 2; every title right-aligned.
  std::vector<std::string> titles;
  for (const char* t : {"", "Total number of", "Base populations", "Base populations with", "",
                        "base populations", "without information", "at least one AS > 0.95"})
    titles.push_back(cellright(t));
  writelogtable("Summary statistics of auto-similarity", nstatscells, titles, statstablelines);
}

// The run log's histogram table: one row per analysis.
void writehistogramtable(const tablelines& histotablelines) {
  const char* bins[] = {"0-0.10",    "0.11-0.20", "0.21-0.30", "0.31-0.40", "0.41-0.50",
                        "0.51-0.60", "0.61-0.70", "0.71-0.80", "0.81-0.90", "0.91-1.00"};
  std::vector<std::string> titles(2 * nhistocells, cellright(""));
  for (int k = 1; k < nhistocells; ++k) {
    titles[static_cast<std::size_t>(k)] = cellright("auto-similarity");
    titles[static_cast<std::size_t>(nhistocells + k)] = cellright(bins[k - 1]);
  }
  writelogtable("Histogram table of auto-similarity", nhistocells, titles, histotablelines);
}

}  // namespace

// Reads the Q rows, genomic base contributions, genotyped and presence flags of individuals
// 1..nindiv, the effect-trait codes and the base populations; writes the report file
// "TVX_AutoSimilarity.log" (created, or emptied) and appends the summary and histogram
// tables to the run log (channel 21, open). A table of individuals that does not match the
// counts, or a Q row out of base-population order, is an internal error; a failed
// allocation or write ends the run as an input/output failure.
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop) {
  const std::int32_t npop = std::max(basepop.npop, 0);
  const std::int32_t nefftr = std::max(efftrait.nefftr, 0);
  if (nindiv < 0 || nindiv > individuals.n || individuals.npop > npop ||
      nefftr > individuals.nefftr)
    internalerror("auto-similarity on a table of individuals of another size");
  const std::int32_t nanalyses = 1 + 2 * nefftr;

  try {
    std::vector<std::size_t> pairstart(static_cast<std::size_t>(npop) + 1, 0);
    for (std::int32_t a = 2; a <= npop; ++a)
      pairstart[static_cast<std::size_t>(a)] =
          pairstart[static_cast<std::size_t>(a - 1)] + static_cast<std::size_t>(npop - a + 1);
    const std::size_t npairs =
        static_cast<std::size_t>(npop) * static_cast<std::size_t>(std::max(npop - 1, 0)) / 2;
    const std::int32_t pergroup = static_cast<std::int32_t>(std::clamp<std::size_t>(
        autosimpassbytes / (std::max<std::size_t>(npairs, 1) * sizeof(double)), 1,
        static_cast<std::size_t>(nanalyses)));

    tablelines statstablelines(static_cast<std::size_t>(nanalyses) + 1,
                               std::vector<std::string>(nstatscells, std::string(cellwidth, ' ')));
    tablelines histotablelines(static_cast<std::size_t>(nanalyses) + 1,
                               std::vector<std::string>(nhistocells, std::string(cellwidth, ' ')));
    typeautosim autosim;
    autosim.npop = npop;
    autosim.v.assign(static_cast<std::size_t>(npop) * static_cast<std::size_t>(npop),
                     noinformation);

    io::openoutput(io::unit_autosim, "TVX_AutoSimilarity.log", io::reclen_report,
                   "auto-similarity report");
    const denominators d = sumdenominators(individuals, nindiv, npop);
    for (std::int32_t first = 0; first < nanalyses; first += pergroup) {
      const std::int32_t last = std::min(first + pergroup, nanalyses) - 1;
      const std::vector<double> overlap =
          overlapsums(individuals, nindiv, nefftr, pairstart, npairs, first, last);
      for (std::int32_t a = first; a <= last; ++a) {
        const std::vector<float>& denom =
            a == 0 ? d.sumgenomicbase : (a <= nefftr ? d.sumall : d.sumgenotyped);
        fillautosim(autosim, overlap.data() + static_cast<std::size_t>(a - first) * npairs,
                    pairstart, denom);
        writeautosimtable(analysislabel(efftrait, a), autosim, basepop, statstablelines,
                          histotablelines, a + 1);
      }
    }
    io::closeunit(io::unit_autosim);

    writesummarytable(statstablelines);
    writehistogramtable(histotablelines);
  } catch (const std::bad_alloc&) {
    outofmemory("the auto-similarity analyses");
  }
}

}  // namespace tvx
