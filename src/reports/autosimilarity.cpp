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
// Work: one pass over the individuals, in code order, fills the denominators and the pair
// sums of a group of analyses (usually all of them; the groups are as large as a fixed
// memory budget allows). An individual adds its terms only to the pairs of its nonzero Q
// entries (min(q(i), q(j)) is 0.0 otherwise). The pair sums of one kind of analysis lie
// pair after pair, the analyses of a pair side by side: a phenotype term is the same
// min(q(i), q(j)) for every code the individual is flagged for, so one pair's overlap goes
// to a few neighbouring sums.
#include "reports/autosimilarity.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/sanitizers.h"
#include "platform/stops.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/presencemasks.h"
#include "reports/reports.h"

namespace tvx {

namespace {

// One entry x of a Q row laid out for the pair loops over sums of some width (sums per
// pair): pairs = pairbase[pop(x)] * width and column = (pop(x) - 2) * width, so that the
// sums of the pair (x, y), x < y, start at pairs of x + column of y (both parts lie in the
// sums: the second member of a pair is at least base population 2); and its fraction,
// exactly in 64-bit (the smaller of two fractions is then the smaller of the 32-bit ones).
struct pairentry {
  std::ptrdiff_t pairs;
  std::ptrdiff_t column;
  double frac;
};

// Lays out the n entries of row for sums of the given width.
void layoutrow(pairentry* e, const qrowview& row, const table1<std::ptrdiff_t>& pairbase,
               std::ptrdiff_t width) {
  for (std::size_t x = 0; x < row.size(); ++x)
    e[x] = {pairbase[row[x].pop] * width, (row[x].pop - 2) * width, row[x].frac};
}

// Adds the genotype term c * min(q(x), q(y)) of every pair of the n entries (laid out for
// width 1) to its sum.
void addgenotypepairs(double* sums, const pairentry* e, std::size_t n, float c) {
  for (std::size_t x = 0; x + 1 < n; ++x) {
    const double qx = e[x].frac;
    double* pairs = sums + e[x].pairs;
    for (std::size_t y = x + 1; y < n; ++y) {
      const float term = c * static_cast<float>(std::min(qx, e[y].frac));
      pairs[e[y].column] += term;
    }
  }
}

// Adds the term min(q(x), q(y)) of every pair of the n entries to width sums of the pair,
// from the pair's start in sums on, each masked by its column of mask (presencemasks.h): a
// flagged code receives the phenotype term, the others +0.0.
template <class Width>
inline void addmaskedpairs(double* sums, const pairentry* e, std::size_t n,
                           const std::uint64_t* mask, Width width) {
  for (std::size_t x = 0; x + 1 < n; ++x) {
    const double qx = e[x].frac;
    double* pairs = sums + e[x].pairs;
    for (std::size_t y = x + 1; y < n; ++y) {
      const std::uint64_t term = std::bit_cast<std::uint64_t>(std::min(qx, e[y].frac));
      double* pair = pairs + e[y].column;
      for (int k = 0; k < width; ++k) pair[k] += maskedterm(term, mask[k]);
    }
  }
}

// Where the processor offers wider vector instructions, the pair loop is compiled a second
// time for them and the version the processor can run is chosen when the program starts.
// Both versions do the same 64-bit adds. (Not under ThreadSanitizer, whose instrumented
// chooser would run before the sanitizer is ready.)
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(TVX_THREAD_SANITIZER)
#define TVX_WIDEVECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TVX_WIDEVECTORS
#endif

// Adds the masked term min(q(x), q(y)) of every pair of the n entries (laid out for width)
// to the pair's width sums: addmaskedpairs over the sums eight at a time, with the number
// known to the compiler; of more than eight, those whose codes are all without the flag are
// skipped (the caller skips an individual without any flag).
TVX_WIDEVECTORS void addflaggedpairs(double* sums, const pairentry* e, std::size_t n,
                                     const std::uint64_t* mask, std::ptrdiff_t width) {
  for (std::ptrdiff_t k = 0; k < width; k += 8) {
    const std::ptrdiff_t w = std::min<std::ptrdiff_t>(width - k, 8);
    if (width > 8 && std::all_of(mask + k, mask + k + w, [](std::uint64_t m) { return m == 0; }))
      continue;
    withfixedwidth(w, [&](auto fixed) { addmaskedpairs(sums + k, e, n, mask + k, fixed); });
  }
}

// Individuals between the request for a Q row and its use (prefetchqrow): the rows lie
// anywhere in memory when the Q matrix was built on several threads.
constexpr std::int32_t rowsahead = 16;

// Ends the run: the Q row of individual i is not in base-population order within 1..npop.
[[noreturn]] void rowoutoforder(std::int32_t i) {
  internalerror("Q row of individual " + std::to_string(i) + " out of base-population order");
}

}  // namespace

typeautosimpass sumautosimpass(const typeindividuals& ind, std::int32_t nindiv,
                               std::int32_t nefftr, std::int32_t npop, std::int32_t first,
                               std::int32_t last) {
  typeautosimpass s;
  s.npop = npop;
  s.nefftr = nefftr;
  s.first = first;
  s.last = last;
  allocate1(s.pairbase, npop, std::ptrdiff_t{0});
  std::ptrdiff_t start = 0;  // index of the pair (a, a + 1)
  for (std::int32_t a = 1; a <= npop; ++a) {
    s.pairbase[a] = start - a + 1;
    start += npop - a;
  }
  const std::size_t npairs = static_cast<std::size_t>(start);
  s.hasgenotype = first == 0;
  s.phenfirst = std::max(first, 1);
  s.nphen = std::max(std::min(last, nefftr) - s.phenfirst + 1, 0);
  s.genphenfirst = std::max(first - nefftr, 1);
  s.ngenphen = std::max(last - nefftr - s.genphenfirst + 1, 0);
  if (s.hasgenotype) s.genotype.assign(npairs, 0.0);
  s.phen.assign(npairs * static_cast<std::size_t>(s.nphen), 0.0);
  s.genphen.assign(npairs * static_cast<std::size_t>(s.ngenphen), 0.0);

  // The denominators while they are summed (1..npop), for the kinds of analysis in the pass.
  table1<double> genomicbase, all, genotyped;
  if (s.hasgenotype) allocate1(genomicbase, npop, 0.0);
  if (s.nphen > 0) allocate1(all, npop, 0.0);
  if (s.ngenphen > 0) allocate1(genotyped, npop, 0.0);
  std::vector<std::uint64_t> phenmask(static_cast<std::size_t>(s.nphen));
  std::vector<std::uint64_t> genphenmask(static_cast<std::size_t>(s.ngenphen));
  // The row of the individual laid out for the pair loops, at the width of the phenotype
  // sums first (most individuals add only to them).
  std::vector<pairentry> laidout(static_cast<std::size_t>(npop) + 1);
  pairentry* e = laidout.data();
  const std::ptrdiff_t width = s.nphen > 0 ? s.nphen : std::max(s.ngenphen, 1);
  const table1<std::ptrdiff_t>& pairbase = s.pairbase;
  table1<pairentry> popentry;  // per base population its entry at that width
  allocate1(popentry, npop, pairentry{});
  for (std::int32_t pop = 1; pop <= npop; ++pop)
    popentry[pop] = {pairbase[pop] * width, (pop - 2) * width, 0.0};
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (i + rowsahead <= nindiv) prefetchqrow(ind, i + rowsahead);
    const qrowview row = qrow(ind, i);
    const float c = ind.genomicbase[i];
    const std::uint8_t g = ind.genotyped[i];

    // Denominators and layout; the pair sums rely on the order checked here (a row in order
    // has at most npop entries: e has room for them).
    if (row.size() > static_cast<std::size_t>(npop)) rowoutoforder(i);
    const bool hasweight = s.hasgenotype && std::fabs(c) > genomicthreshold;
    const bool addgenotyped = s.ngenphen > 0 && g == 1;
    std::int32_t previous = 0;
    for (std::size_t x = 0; x < row.size(); ++x) {
      const std::int32_t pop = row[x].pop;
      const float frac = row[x].frac;
      if (pop <= previous || pop > npop) rowoutoforder(i);
      previous = pop;
      e[x] = popentry[pop];
      e[x].frac = frac;
      if (s.nphen > 0) all[pop] += frac;
      if (addgenotyped) genotyped[pop] += frac;
      if (hasweight) {
        const float term = c * frac;
        genomicbase[pop] += term;
      }
    }
    std::ptrdiff_t laidwidth = width;  // the width e is laid out for

    // Overlap sums.
    const std::size_t nrow = row.size();
    if (nrow < 2) continue;
    if (s.nphen > 0 && presencemasks(ind, i, s.phenfirst, s.nphen, phenmask.data()))
      addflaggedpairs(s.phen.data(), e, nrow, phenmask.data(), s.nphen);
    if (s.hasgenotype && c > genomicthreshold) {
      layoutrow(e, row, pairbase, 1);
      laidwidth = 1;
      addgenotypepairs(s.genotype.data(), e, nrow, c);
    }
    if (s.ngenphen > 0 && g != 0 &&
        presencemasks(ind, i, s.genphenfirst, s.ngenphen, genphenmask.data())) {
      if (laidwidth != s.ngenphen) layoutrow(e, row, pairbase, s.ngenphen);
      addflaggedpairs(s.genphen.data(), e, nrow, genphenmask.data(), s.ngenphen);
    }
  }
  s.sumgenomicbase = roundedsums(genomicbase);
  s.sumall = roundedsums(all);
  s.sumgenotyped = roundedsums(genotyped);
  return s;
}

std::int32_t autosimgroupsize(std::int32_t npop, std::int32_t nefftr, const autosimoptions& options) {
  const std::size_t npairs = autosimpairs(npop);
  return static_cast<std::int32_t>(
      std::clamp<std::size_t>(options.passbytes / (std::max<std::size_t>(npairs, 1) * sizeof(double)), 1,
                              static_cast<std::size_t>(1 + 2 * std::max(nefftr, 0))));
}

double autosimbytes(std::int32_t npop, std::int32_t nefftr) {
  const double n = std::max(npop, 0);
  const double matrix = n * n * sizeof(float);
  const double pairsums = static_cast<double>(autosimpairs(npop)) * sizeof(double) *
                          autosimgroupsize(npop, nefftr, autosimoptions{});
  const double perpop = (n + 1) * (sizeof(std::ptrdiff_t) + 3 * (sizeof(double) + sizeof(float)) +
                                   2 * sizeof(pairentry));
  return matrix + pairsums + perpop;
}

void fillautosim(typeautosim& m, const typeautosimpass& s, std::int32_t a) {
  if (a < s.first || a > s.last || m.npop != s.npop ||
      m.v.size() != static_cast<std::size_t>(s.npop) * static_cast<std::size_t>(s.npop))
    internalerror("auto-similarity matrix of analysis " + std::to_string(a) + " not in its pass");
  // The sums of analysis a lie at column, column + stride, ... of its kind's sums, pair
  // after pair. They are indexed, not pointed to: with fewer than two base populations the
  // sums are empty and there is nothing to point into.
  const pairsums* sums;
  std::size_t column;
  std::size_t stride;
  const table1<float>* denom;
  if (a == 0) {
    sums = &s.genotype;
    column = 0;
    stride = 1;
    denom = &s.sumgenomicbase;
  } else if (a <= s.nefftr) {
    sums = &s.phen;
    column = static_cast<std::size_t>(a - s.phenfirst);
    stride = static_cast<std::size_t>(s.nphen);
    denom = &s.sumall;
  } else {
    sums = &s.genphen;
    column = static_cast<std::size_t>(a - s.nefftr - s.genphenfirst);
    stride = static_cast<std::size_t>(s.ngenphen);
    denom = &s.sumgenotyped;
  }
  std::fill(m.v.begin(), m.v.end(), noinformation);
  for (std::int32_t i = 1; i < m.npop; ++i) {
    const float di = (*denom)[i];
    const std::ptrdiff_t base = s.pairbase[i];
    for (std::int32_t j = i + 1; j <= m.npop; ++j) {
      const float sumautosim =
          static_cast<float>((*sums)[static_cast<std::size_t>(base + j - 2) * stride + column]);
      const float dj = (*denom)[j];
      if (di != 0.0f) autosimat(m, i, j) = sumautosim / di;
      if (dj != 0.0f) autosimat(m, j, i) = sumautosim / dj;
    }
  }
}

namespace {

// Name of analysis a, as the report and the run-log tables show it.
std::string analysislabel(const typeefftrait& efftrait, std::int32_t a) {
  const std::int32_t nefftr = efftrait.nefftr;
  if (a == 0) return "Genotype";
  const std::int32_t e = a > nefftr ? a - nefftr : a;
  const std::string trait(trimright(efftrait.label[e]));
  return (a > nefftr ? "Gen&Phen: " : "Phen: ") + trait;
}

// Writes to the run log the title line, then a table of ncols columns with the two title
// rows titles and the body rows 1.. of rows.
void writelogtable(const std::string& title, int ncols, const std::vector<std::string>& titles,
                   const cellrows& rows) {
  io::writefreespaced(io::unit_log, {title});
  writetableheader(2, ncols, titles, io::unit_log);
  for (const std::vector<std::string>& row : rows) writetablebodyline(ncols, row, io::unit_log);
  writetableclose(ncols, io::unit_log);
}

// The run log's summary table: one row per analysis.
void writesummarytable(const cellrows& summaryrows) {
  // Every title right-aligned.
  std::vector<std::string> titles =
      titlecells({"", "Total number of", "Base populations", "Base populations with"},
                 {"", "base populations", "without information", "at least one AS > 0.95"}, 0);
  writelogtable("Summary statistics of auto-similarity", nstatscells, titles, summaryrows);
}

// The run log's histogram table: one row per analysis.
void writehistogramtable(const cellrows& histogramrows) {
  constexpr std::string_view bins[] = {"0-0.10",    "0.11-0.20", "0.21-0.30", "0.31-0.40", "0.41-0.50",
                                       "0.51-0.60", "0.61-0.70", "0.71-0.80", "0.81-0.90", "0.91-1.00"};
  std::vector<std::string_view> row1(nhistocells, "auto-similarity"), row2(nhistocells, "");
  row1[0] = "";
  for (int k = 1; k < nhistocells; ++k) row2[static_cast<std::size_t>(k)] = bins[k - 1];
  writelogtable("Histogram table of auto-similarity", nhistocells, titlecells(row1, row2, 0), histogramrows);
}

}  // namespace

// Reads the Q rows, genomic base contributions, genotyped and presence flags of individuals
// 1..nindiv, the effect-trait codes and the base populations; writes the report file
// "TVX_AutoSimilarity.log" (created, or emptied) and appends the summary and histogram
// tables to the run log (channel 21, open). A table of individuals that does not match the
// counts, or a Q row out of base-population order, is an internal error; a failed
// allocation is the memory failure, a failed write an input/output failure.
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           const autosimoptions& options) {
  const std::int32_t npop = std::max(basepop.npop, 0);
  const std::int32_t nefftr = std::max(efftrait.nefftr, 0);
  if (nindiv < 0 || nindiv > individuals.n || individuals.npop > npop ||
      nefftr > individuals.nefftr)
    internalerror("auto-similarity on a table of individuals of another size");
  const std::int32_t nanalyses = 1 + 2 * nefftr;

  try {
    const std::int32_t pergroup = autosimgroupsize(npop, nefftr, options);

    const std::string blankcell(cellwidth, ' ');
    cellrows summaryrows, histogramrows;
    allocate1(summaryrows, nanalyses, std::vector<std::string>(nstatscells, blankcell));
    allocate1(histogramrows, nanalyses, std::vector<std::string>(nhistocells, blankcell));
    typeautosim autosim;
    autosim.npop = npop;
    autosim.v.assign(static_cast<std::size_t>(npop) * static_cast<std::size_t>(npop),
                     noinformation);

    io::openreport(io::unit_autosim);
    for (std::int32_t first = 0; first < nanalyses; first += pergroup) {
      const std::int32_t last = std::min(first + pergroup, nanalyses) - 1;
      const typeautosimpass pass = sumautosimpass(individuals, nindiv, nefftr, npop, first, last);
      for (std::int32_t a = first; a <= last; ++a) {
        fillautosim(autosim, pass, a);
        writeautosimtable(analysislabel(efftrait, a), autosim, basepop, summaryrows,
                          histogramrows, a + 1);
      }
    }
    io::closeunit(io::unit_autosim);

    writesummarytable(summaryrows);
    writehistogramtable(histogramrows);
  } catch (const std::bad_alloc&) {
    outofmemory("the auto-similarity analyses");
  }
}

}  // namespace tvx
