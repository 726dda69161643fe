// The auto-similarity report: what its analyses (autosimilarity.cpp) hand to its table
// writer (autosimtables.cpp). The driver only calls computeautosimilarity (reports.h).
//
// An auto-similarity matrix of npop base populations holds in element (i, j), row i and
// column j (1-based), the auto-similarity of base population i with base population j as a
// 32-bit real. The no-information value -1.0 stands on the diagonal and in every element
// of a row whose denominator is 0.0. The matrix is not symmetric: (i, j) and (j, i) share
// their overlap sum but divide it by the denominators of i and of j.
//
// The summary and histogram rows of the run log are rows of 25-character table cells:
// row r (1-based, element 0 unused) belongs to analysis r in call order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workteam.h"
#include "records/records.h"
#include "reports/reports.h"

namespace tvx {

// The no-information value of an auto-similarity matrix.
constexpr float noinformation = -1.0f;

// Cells per summary row and per histogram row.
constexpr int nstatscells = 4;
constexpr int nhistocells = 11;

// One auto-similarity matrix, npop x npop, row after row.
struct typeautosim {
  std::int32_t npop = 0;
  std::vector<float> v;
};

// Element (i, j) of m, 1 <= i, j <= npop.
inline float& autosimat(typeautosim& m, std::int32_t i, std::int32_t j) {
  return m.v[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.npop) +
             static_cast<std::size_t>(j - 1)];
}
inline float autosimat(const typeautosim& m, std::int32_t i, std::int32_t j) {
  return m.v[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.npop) +
             static_cast<std::size_t>(j - 1)];
}

// Number of pairs a < b of npop base populations (0 for fewer than two).
inline std::size_t autosimpairs(std::int32_t npop) {
  const std::size_t n = static_cast<std::size_t>(npop > 0 ? npop : 0);
  return n * (n > 0 ? n - 1 : 0) / 2;
}

// Number of analyses that one pass over the individuals sums, for npop base populations
// and nefftr effect-trait codes: as many as options.passbytes allows, at least one, at most
// all 1 + 2 nefftr.
std::int32_t autosimgroupsize(std::int32_t npop, std::int32_t nefftr, const autosimoptions& options);

// Allocator of vectors that start on a 64-byte boundary (a cache line), so that the sums of
// one pair lie in one cache line when a pair has one, two, four or eight of them.
template <class T>
struct cachelineallocator {
  using value_type = T;
  static constexpr std::align_val_t alignment{64};
  cachelineallocator() = default;
  template <class U>
  cachelineallocator(const cachelineallocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, alignment); }
  template <class U>
  bool operator==(const cachelineallocator<U>&) const { return true; }
};
using pairsums = std::vector<double, cachelineallocator<double>>;

// Analyses are numbered in report order: 0 the genotype analysis, 1..nefftr the phenotype
// analyses of effect-trait codes 1..nefftr, nefftr+1..2 nefftr their genotype-and-phenotype
// analyses.
//
// The sums of one pass over the individuals for analyses first..last: the denominators the
// analyses need and the 64-bit overlap sums of every pair a < b of base populations. The
// pair sums of one kind of analysis lie pair after pair, the columns of one pair side by
// side (an individual adds the same overlap to several analyses of a kind: one cache line).
struct typeautosimpass {
  std::int32_t npop = 0;
  std::int32_t nefftr = 0;
  std::int32_t first = 0;                // analyses first..last of the pass
  std::int32_t last = -1;
  table1<std::ptrdiff_t> pairbase;       // 1..npop: the pair (a, b) is pair pairbase[a] + b - 2
  bool hasgenotype = false;              // analysis 0 is in the pass
  std::int32_t phenfirst = 1;            // phenotype analyses of codes phenfirst..
  std::int32_t nphen = 0;                // ..phenfirst + nphen - 1
  std::int32_t genphenfirst = 1;         // genotype-and-phenotype analyses of codes genphenfirst..
  std::int32_t ngenphen = 0;             // ..genphenfirst + ngenphen - 1
  pairsums genotype;                     // pair p: genotype[p]
  pairsums phen;                         // pair p, code phenfirst + e: phen[p * nphen + e]
  pairsums genphen;                      // pair p, code genphenfirst + e: genphen[p * ngenphen + e]
  table1<float> sumgenomicbase;          // 1..npop: denominators of the genotype analysis,
  table1<float> sumall;                  // the phenotype analyses and the
  table1<float> sumgenotyped;            // genotype-and-phenotype analyses (when in the pass)
};

// Sums analyses first..last (0 <= first <= last <= 2 nefftr) over individuals 1..nindiv in
// one pass, in internal-code order. Reads the Q rows, genomic base contributions, genotyped
// and presence flags. A Q row out of base-population order or beyond npop, or a presence
// flag other than 0 or 1, is an internal error; a failed allocation throws std::bad_alloc.
typeautosimpass sumautosimpass(const typeindividuals& ind, std::int32_t nindiv,
                               std::int32_t nefftr, std::int32_t npop, std::int32_t first,
                               std::int32_t last);

// The base populations lo..hi of one part of a pass: the part sums their denominators and
// the pairs (a, b), a < b, whose first member a lies in lo..hi. Every part walks all
// individuals in code order, so each sum is added in the order of one walk whatever the
// parts; the parts of a pass run at once on a team's workers.
struct poprange {
  std::int32_t lo = 1;
  std::int32_t hi = 0;
};

// Cuts base populations 1..npop into at most parts ranges, in order, of about the same work
// as measured on the Q rows of some individuals spread over 1..nindiv (the rows a part has
// entries in, the entries and the pairs they are the first member of). Always one range at
// least: {1, npop}, {1, 0} without base populations.
std::vector<poprange> autosimranges(const typeindividuals& ind, std::int32_t nindiv, std::int32_t npop,
                                    int parts);

// For tests: calls that the walk of a pass makes on the worker that is about to add a block
// of individuals to a part, as onblock(context, part, block), and on the worker that has
// added it, as onadded(context, part, block) (the parts split off the ranges during the walk
// have the numbers after theirs).
struct walkhook {
  void (*onblock)(void* context, int part, std::int64_t block) = nullptr;
  void (*onadded)(void* context, int part, std::int64_t block) = nullptr;
  void* context = nullptr;
};

// sumautosimpass split into parts by the ranges, which cover 1..npop in order (the first
// starts at 1), run on the team's workers (on this thread without a team). The sums do not
// depend on the ranges; nor does the stop, which is that of the lowest individual met. Nor
// do they depend on how the workers share the parts: a part may be split further while it
// is walked, and the blocks of a part left behind by a worker that lost its processor are
// checked again once their first checks are gone (platform/blockwalk.h).
typeautosimpass sumautosimpass(const typeindividuals& ind, std::int32_t nindiv, std::int32_t nefftr,
                               std::int32_t npop, std::int32_t first, std::int32_t last,
                               std::span<const poprange> ranges, workteam* team, walkhook hook = {});

// computeautosimilarity (reports.h) with the passes split by base populations on the team's
// workers when a team is given, and the first pass making the equivalent-number sums into
// ahead when it is given.
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           const autosimoptions& options, workteam* team, equivalentsumsahead* ahead);

// Fills m (npop x npop) with the auto-similarity matrix of analysis a of pass s: the
// overlap sums rounded to 32-bit, divided by the 32-bit denominators; -1.0 on the diagonal
// and in every row whose denominator is 0.0.
void fillautosim(typeautosim& m, const typeautosimpass& s, std::int32_t a);

// Rows of table cells, indexed from 1.
using cellrows = table1<std::vector<std::string>>;

// Writes one analysis to the auto-similarity report file (channel 24, open): the label
// line, the per-population table, the label line again, the heading and the near-unity
// partner table. Then sets row analysisrow of summaryrows (4 cells) and of
// histogramrows (11 cells); no other row changes. label is the analysis' name (its
// trailing blanks are never written); basepop gives npop and the labels. A matrix whose
// size is not npop x npop, or a row number outside the row tables, is an internal error.
void writeautosimtable(std::string_view label, const typeautosim& autosim,
                       const typebasepop& basepop, cellrows& summaryrows,
                       cellrows& histogramrows, std::int32_t analysisrow);

}  // namespace tvx
