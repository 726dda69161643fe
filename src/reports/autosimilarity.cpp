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
// memory budget allows). The pair sums are split into as many contiguous parts as there are
// threads, each with the denominators of its base populations, and every part walks all
// individuals in code order on a thread of its own: each sum gets the same terms in the same
// order however many threads there are. An individual adds its terms only to the pairs of
// its nonzero Q entries (min(q(i), q(j)) is 0.0 otherwise). The pair sums of one kind of analysis lie
// pair after pair, the analyses of a pair side by side: a phenotype term is the same
// min(q(i), q(j)) for every code the individual is flagged for, so one pair's overlap goes
// to a few neighbouring sums.
#include "reports/autosimilarity.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <bit>
#include <cmath>
#include <new>
#include <span>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "platform/threads.h"
#include "reports/basepoptables.h"
#include "reports/firststop.h"
#include "reports/presencemasks.h"
#include "reports/qrowview.h"
#include "reports/reports.h"

namespace tvx {

namespace {

// A place in the order in which the pair sums lie: the pair (a, b) of base populations
// a < b. The place after the last pair of npop base populations is (npop, npop + 1).
struct pairplace {
  std::int32_t a = 1;
  std::int32_t b = 2;
};

// What one part of the sums takes from one Q row. The pairs of entries x < y whose sums
// lie in the part: x runs over xbegin..xend-1; the first x pairs with ybegin.., the last
// with ..yend-1, every x with at most x+1..n-1 (as the row is in base-population order, the
// pairs of a row in a part of consecutive pair sums are consecutive in this order too).
struct pairspan {
  std::size_t xbegin = 0;
  std::size_t ybegin = 0;
  std::size_t xend = 0;
  std::size_t yend = 0;
  std::size_t n = 0;
};

// The first entry k of from..size()-1 of row (in base-population order) whose base
// population is at least pop; size() when there is none. A binary search without branches:
// where the answer lies is hard to foresee.
std::size_t firstatleast(const qrowview& row, std::size_t from, std::int32_t pop) {
  std::size_t base = from;
  std::size_t len = row.size() - from;
  if (len == 0) return from;
  while (len > 1) {
    const std::size_t half = len / 2;
    base = row.pop(base + half) < pop ? base + half : base;
    len -= half;
  }
  return base + (row.pop(base) < pop);
}

// The span of row's pairs in the part from the place from up to the place to (excluded).
// row is in base-population order; xa and xto are its first entries of base populations
// from.a and to.a or later.
pairspan spanofpart(const qrowview& row, std::size_t xa, std::size_t xto, pairplace from,
                    pairplace to) {
  pairspan span;
  const std::size_t n = row.size();
  span.n = n;
  const bool hasa = xa < n && row.pop(xa) == from.a;
  const bool hasto = xto < n && row.pop(xto) == to.a;
  // The first pair at or after from.
  span.xbegin = xa;
  span.ybegin = xa + 1;
  if (hasa) {
    span.ybegin = firstatleast(row, xa + 1, from.b);
    if (span.ybegin == n) {
      span.xbegin = xa + 1;
      span.ybegin = xa + 2;
    }
  }
  // The last x with a pair before to, and the end of its partners.
  if (hasto) {
    span.xend = xto + 1;
    span.yend = firstatleast(row, xto + 1, to.b);
  } else {
    span.xend = xto;
    span.yend = n;
  }
  return span;
}

// Where the sums of a pair lie for one kind of analysis of a pass, width sums per pair: the
// sums of the pair (a, b) from start[a] + column[b] on. start[a] = pairbase[a] * width and
// column[b] = (b - 2) * width (pairbase: typeautosimpass), indexed by base population.
struct pairlayout {
  std::ptrdiff_t width = 1;
  table1<std::ptrdiff_t> start;
  table1<std::ptrdiff_t> column;
};

// The layout of pass s's sums of the given width.
pairlayout layoutpairs(const typeautosimpass& s, std::ptrdiff_t width) {
  pairlayout layout;
  layout.width = width;
  allocate1(layout.start, s.npop, std::ptrdiff_t{0});
  allocate1(layout.column, s.npop, std::ptrdiff_t{0});
  for (std::int32_t pop = 1; pop <= s.npop; ++pop) {
    layout.start[pop] = s.pairbase[pop] * width;
    layout.column[pop] = (pop - 2) * width;
  }
  return layout;
}

// One entry of a Q row laid out for the pair loops of one kind of analysis: where the sums
// of its pairs as first member start (start[pop]), its column as second member
// (column[pop]) and its fraction, widened exactly to 64-bit (the smaller of two widened
// fractions is the smaller of the 32-bit ones, widened).
struct laidentry {
  std::ptrdiff_t pairs;
  std::ptrdiff_t column;
  double frac;
};

// Lays out entries from..size()-1 of row into e[from..] by layout.
void layoutentries(laidentry* e, const qrowview& row, std::size_t from, const pairlayout& layout) {
  const std::ptrdiff_t* start = layout.start.data();
  const std::ptrdiff_t* column = layout.column.data();
  for (std::size_t x = from; x < row.size(); ++x) {
    const std::int32_t pop = row.pop(x);
    e[x] = {start[pop], column[pop], row.frac(x)};
  }
}

// Calls pairsof(x, ylo, yhi) for every x of span with the partners ylo..yhi-1 it has in
// the span: the first and the last x with their cut ranges, those between with all theirs.
template <class Pairsof>
[[gnu::always_inline]] inline void forspan(const pairspan& span, Pairsof pairsof) {
  const std::size_t xbegin = span.xbegin;
  const std::size_t xend = span.xend;
  if (xbegin >= xend) return;
  if (xbegin + 1 == xend) {
    pairsof(xbegin, span.ybegin, span.yend);
    return;
  }
  pairsof(xbegin, span.ybegin, span.n);
  for (std::size_t x = xbegin + 1; x + 1 < xend; ++x) pairsof(x, x + 1, span.n);
  pairsof(xend - 1, xend, span.yend);
}

// Adds the genotype term c * min(q(x), q(y)) of every pair of span to its sum (entries e
// laid out for width 1).
void addgenotypepairs(double* sums, const laidentry* e, const pairspan& span, float c) {
  forspan(span, [&](std::size_t x, std::size_t ylo, std::size_t yhi) {
    const double qx = e[x].frac;
    double* pairs = sums + e[x].pairs;
    for (std::size_t y = ylo; y < yhi; ++y) {
      const float term = c * static_cast<float>(std::min(qx, e[y].frac));
      pairs[e[y].column] += term;
    }
  });
}

// Adds the term min(q(x), q(y)) of every pair of span to width sums of the pair (entries e
// laid out for that width), each masked by its column of mask (presencemasks.h): a flagged
// code receives the phenotype term, the others +0.0.
template <class Width>
inline void addmaskedpairs(double* sums, const laidentry* e, const pairspan& span,
                           const std::uint64_t* mask, Width width) {
  forspan(span, [&](std::size_t x, std::size_t ylo, std::size_t yhi) {
    const double qx = e[x].frac;
    double* pairs = sums + e[x].pairs;
    for (std::size_t y = ylo; y < yhi; ++y) {
      const double overlap = std::min(qx, e[y].frac);
      const std::uint64_t term = std::bit_cast<std::uint64_t>(overlap);
      double* pair = pairs + e[y].column;
      for (int k = 0; k < width; ++k) pair[k] += maskedterm(term, mask[k]);
    }
  });
}

// Where the processor offers wider vector instructions, the pair loop is compiled a second
// time for them and the version the processor can run is chosen when the program starts.
// Both versions do the same 64-bit adds.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define TVX_WIDEVECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TVX_WIDEVECTORS
#endif

// Adds the masked term min(q(x), q(y)) of every pair of span to the pair's width sums:
// addmaskedpairs over the sums eight at a time, with the number known to the compiler; of
// more than eight, those whose codes are all without the flag are skipped (the caller skips
// an individual without any flag).
TVX_WIDEVECTORS void addflaggedpairs(double* sums, const laidentry* e, const pairspan& span,
                                     const std::uint64_t* mask, std::ptrdiff_t width) {
  for (std::ptrdiff_t k = 0; k < width; k += 8) {
    const std::ptrdiff_t w = std::min<std::ptrdiff_t>(width - k, 8);
    if (width > 8 && std::all_of(mask + k, mask + k + w, [](std::uint64_t m) { return m == 0; }))
      continue;
    withfixedwidth(w, [&](auto fixed) { addmaskedpairs(sums + k, e, span, mask + k, fixed); });
  }
}

// Ends the run: the Q row of individual i is not in base-population order within 1..npop.
[[noreturn]] void rowoutoforder(std::int64_t i) {
  internalerror("Q row of individual " + std::to_string(i) + " out of base-population order");
}

// Individuals a part walks between looks whether another part has met a stop.
constexpr std::int64_t partstep = 8192;

// Individuals sampled to foresee the work of a pass: runs of consecutive individuals, which
// the processor reads ahead, spread evenly over the table.
constexpr std::int64_t loadruns = 256;
constexpr std::int64_t loadrunlength = 64;

// The expected work of pass s over individuals 1..nindiv by row of pairs, from runs of
// them: rowload[a] counts the sums of pairs (a, b) that they add to, each pair once per kind
// of analysis it adds to, and one for every entry of base population a (its denominators
// and its layout). Only foresees: an entry outside 1..npop is left out here (the walk
// finds it).
table1<double> sampleloads(const typeindividuals& ind, std::int32_t nindiv, const typeautosimpass& s) {
  table1<double> rowload;
  allocate1(rowload, s.npop, 0.0);
  auto anyflag = [&](std::int64_t i, std::int32_t first, std::int32_t n) {
    for (std::int32_t c = first; c < first + n; ++c)
      if (ind.effecttrait[etindex(ind, i, c)] != 0) return true;
    return false;
  };
  const std::int64_t runstep = std::max<std::int64_t>(loadrunlength, nindiv / loadruns);
  for (std::int64_t run = 1; run <= nindiv; run += runstep) {
    for (std::int64_t i = run; i < run + loadrunlength && i <= nindiv; ++i) {
      const qrowview row = viewqrow(ind, i);
      const double kinds =
          (s.nphen > 0 && anyflag(i, s.phenfirst, s.nphen) ? 1.0 : 0.0) +
          (s.hasgenotype && ind.genomicbase[i] > genomicthreshold ? 1.0 : 0.0) +
          (s.ngenphen > 0 && ind.genotyped[i] != 0 && anyflag(i, s.genphenfirst, s.ngenphen) ? 1.0 : 0.0);
      const std::size_t n = row.size();
      for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t pop = row.pop(k);
        if (pop >= 1 && pop <= s.npop) rowload[pop] += 1.0 + kinds * static_cast<double>(n - 1 - k);
      }
    }
  }
  return rowload;
}

// Fills bounds[0..nparts] with the places where nparts consecutive parts of the pair sums
// of npop base populations begin (bounds[nparts]: the place after the last pair), so that
// they carry about equal shares of rowload[1..npop]. The load of a row of pairs (a, b) is
// taken as spread evenly over its pairs; with no load at all, every pair counts as one.
void splitpairs(const table1<double>& rowload, std::int32_t npop, std::span<pairplace> bounds) {
  const std::size_t nparts = bounds.size() - 1;
  const pairplace end{npop, npop + 1};
  double total = 0.0;
  for (std::int32_t a = 1; a < npop; ++a) total += rowload[a];
  const bool bycount = !(total > 0.0);
  auto load = [&](std::int32_t a) { return bycount ? static_cast<double>(npop - a) : rowload[a]; };
  if (bycount) total = static_cast<double>(autosimpairs(npop));
  bounds[0] = pairplace{};
  bounds[nparts] = end;
  std::int32_t a = 1;
  double before = 0.0;  // load of the rows before row a
  for (std::size_t k = 1; k < nparts; ++k) {
    const double target = total * static_cast<double>(k) / static_cast<double>(nparts);
    while (a < npop && before + load(a) < target) before += load(a++);
    if (a >= npop) {
      bounds[k] = end;
      continue;
    }
    const double share = load(a) > 0.0 ? (target - before) / load(a) : 0.0;
    const std::int64_t b = a + 1 + std::llround(share * static_cast<double>(npop - a));
    bounds[k] = b > npop ? pairplace{a + 1, a + 2} : pairplace{a, static_cast<std::int32_t>(b)};
  }
}

// The base populations whose denominators the part of the pair sums from..to (to excluded)
// sums: those whose first pair (k, k + 1) lies in the part; base population npop, which
// has no pair, goes with the last part. Returns the first and one past the last.
std::pair<std::int32_t, std::int32_t> denominatorsofpart(pairplace from, pairplace to, bool last,
                                                         std::int32_t npop) {
  const std::int32_t first = from.b == from.a + 1 ? from.a : from.a + 1;
  const std::int32_t end = last ? npop + 1 : to.b == to.a + 1 ? to.a : to.a + 1;
  return {std::min(first, end), end};
}

// The layouts of a pass's sums of each kind of analysis.
struct pairlayouts {
  pairlayout phen;
  pairlayout genotype;
  pairlayout genphen;
};

// One part of the sums of a pass: the pairs from..to (to excluded), the denominators of
// base populations popfrom..popto-1 (64-bit, index pop - popfrom); and the presence masks
// of the individual being added. Its vectors lie in cache lines of their own: the parts are
// walked by different threads.
struct autosimpart {
  pairplace from;
  pairplace to;
  std::int32_t popfrom = 1;
  std::int32_t popto = 1;
  linevector<double> genomicbase, all, genotyped;
  linevector<std::uint64_t> phenmask, genphenmask;
  linevector<laidentry> laid;  // the row of the individual being added, laid out
};

// Checks what pass s relies on of individual i and adds it to the sums of part: checks its
// Q row in base-population order within 1..npop (so at most npop entries) and, when it has a
// pair, the presence flags of the pass's codes (of the genotype-and-phenotype codes only
// when it is genotyped); adds its entries of the part's base populations to their
// denominators and the overlaps of its pairs in the part to their sums. Every part checks
// every individual in full, so that each meets the same first broken individual, as a walk
// of all sums in one would. whole: the part holds every pair and base population (one
// thread), so that nothing need be cut. A broken row or flag is an internal error.
template <bool whole>
void addindividual(autosimpart& part, typeautosimpass& s, const pairlayouts& layouts,
                   const typeindividuals& ind, std::int64_t i) {
  const qrowview row = viewqrow(ind, i);
  const std::size_t n = row.size();
  if (n > static_cast<std::size_t>(s.npop)) rowoutoforder(i);
  const float c = ind.genomicbase[i];
  const std::uint8_t g = ind.genotyped[i];

  // Check, denominators, where the part begins and ends in the row (the first entries of
  // base populations from.a and to.a or later), and the row laid out at the width of the
  // phenotype sums (most individuals add only to them).
  const bool addall = s.nphen > 0;
  const bool hasweight = s.hasgenotype && std::fabs(c) > genomicthreshold;
  const bool addgenotyped = s.ngenphen > 0 && g == 1;
  laidentry* e = part.laid.data();
  const std::ptrdiff_t* start = layouts.phen.start.data();
  const std::ptrdiff_t* column = layouts.phen.column.data();
  std::size_t xa = 0;
  std::size_t xto = 0;
  std::int32_t previous = 0;
  for (std::size_t x = 0; x < n; ++x) {
    const std::int32_t pop = row.pop(x);
    const float frac = row.frac(x);
    if (pop <= previous || pop > s.npop) rowoutoforder(i);
    previous = pop;
    e[x] = {start[pop], column[pop], frac};
    if constexpr (!whole) {
      xa += pop < part.from.a;
      xto += pop < part.to.a;
      if (pop < part.popfrom || pop >= part.popto) continue;
    }
    {
      const std::size_t mine = static_cast<std::size_t>(pop - part.popfrom);
      if (addall) part.all[mine] += frac;
      if (addgenotyped) part.genotyped[mine] += frac;
      if (hasweight) {
        const float term = c * frac;
        part.genomicbase[mine] += term;
      }
    }
  }
  if (n < 2) return;
  const bool phenflags = s.nphen > 0 && presencemasks(ind, i, s.phenfirst, s.nphen, part.phenmask.data());
  const bool genphenflags =
      s.ngenphen > 0 && g != 0 && presencemasks(ind, i, s.genphenfirst, s.ngenphen, part.genphenmask.data());

  // Overlap sums, the row laid out again where a kind of analysis has sums of another width.
  // A row without entries from the part's first base population on has nothing for it.
  if (xa == n) return;
  const pairspan span = whole ? pairspan{0, 1, n - 1, n, n} : spanofpart(row, xa, xto, part.from, part.to);
  if (span.xbegin >= span.xend) return;
  std::ptrdiff_t laidwidth = layouts.phen.width;
  auto layout = [&](const pairlayout& l) {
    if (laidwidth != l.width) layoutentries(e, row, span.xbegin, l);
    laidwidth = l.width;
  };
  if (phenflags) addflaggedpairs(s.phen.data(), e, span, part.phenmask.data(), s.nphen);
  if (s.hasgenotype && c > genomicthreshold) {
    layout(layouts.genotype);
    addgenotypepairs(s.genotype.data(), e, span, c);
  }
  if (genphenflags) {
    layout(layouts.genphen);
    addflaggedpairs(s.genphen.data(), e, span, part.genphenmask.data(), s.ngenphen);
  }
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

  // The pair sums are walked in parts, each part with the denominators that go with it: as
  // many parts as threads (no more than base populations), split by the work that a sample
  // of the individuals foresees.
  pairlayouts layouts;
  layouts.phen = layoutpairs(s, std::max(s.nphen, 1));
  layouts.genotype = layoutpairs(s, 1);
  layouts.genphen = layoutpairs(s, std::max(s.ngenphen, 1));
  const int nthreads = std::clamp(threadcount(), 1, std::max(npop, 1));
  const std::size_t nparts = static_cast<std::size_t>(nthreads);
  std::vector<pairplace> bounds(nparts + 1);
  if (nparts > 1) {
    splitpairs(sampleloads(ind, nindiv, s), npop, bounds);
  } else {
    bounds = {pairplace{}, pairplace{npop, npop + 1}};
  }
  std::vector<autosimpart> parts(nparts);
  for (std::size_t p = 0; p < nparts; ++p) {
    autosimpart& part = parts[p];
    part.from = bounds[p];
    part.to = bounds[p + 1];
    std::tie(part.popfrom, part.popto) = denominatorsofpart(part.from, part.to, p + 1 == nparts, npop);
    const std::size_t nmine = static_cast<std::size_t>(part.popto - part.popfrom);
    part.genomicbase.assign(ownlines<double>(s.hasgenotype ? nmine : 0), 0.0);
    part.all.assign(ownlines<double>(s.nphen > 0 ? nmine : 0), 0.0);
    part.genotyped.assign(ownlines<double>(s.ngenphen > 0 ? nmine : 0), 0.0);
    part.phenmask.resize(ownlines<std::uint64_t>(static_cast<std::size_t>(s.nphen)));
    part.genphenmask.resize(ownlines<std::uint64_t>(static_cast<std::size_t>(s.ngenphen)));
    part.laid.resize(ownlines<laidentry>(static_cast<std::size_t>(npop)));
  }
  // Each part on one thread walks every individual; a part that meets a stop keeps it, and
  // the others end at the step where they see it (every part meets the same first stop).
  firststop stop;
  std::atomic<std::int64_t> stopat{std::numeric_limits<std::int64_t>::max()};
#pragma omp parallel for schedule(dynamic, 1) num_threads(nthreads)
  for (std::size_t p = 0; p < nparts; ++p) {
    autosimpart& part = parts[p];
    std::int64_t i = 1;
    try {
      for (; i <= nindiv; ++i) {
        if (i % partstep == 0 && i >= stopat.load(std::memory_order_relaxed)) break;
        if (nparts == 1) {
          addindividual<true>(part, s, layouts, ind, i);
        } else {
          addindividual<false>(part, s, layouts, ind, i);
        }
      }
    } catch (...) {
      keepfirststop(stop, i, std::current_exception());
      std::int64_t seen = stopat.load(std::memory_order_relaxed);
      while (i < seen && !stopat.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
      }
    }
  }
  raisefirststop(stop);
  for (const autosimpart& part : parts) {
    for (std::int32_t pop = part.popfrom; pop < part.popto; ++pop) {
      const std::size_t mine = static_cast<std::size_t>(pop - part.popfrom);
      if (s.hasgenotype) genomicbase[pop] = part.genomicbase[mine];
      if (s.nphen > 0) all[pop] = part.all[mine];
      if (s.ngenphen > 0) genotyped[pop] = part.genotyped[mine];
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

double autosimbytes(std::int32_t npop, std::int32_t nefftr, const autosimoptions& options) {
  const double n = std::max(npop, 0);
  const double matrix = n * n * sizeof(float);
  const double pairsums = static_cast<double>(autosimpairs(npop)) * sizeof(double) *
                          autosimgroupsize(npop, nefftr, options);
  // Per base population: the pair bases and layouts, the denominators (64-bit, then 32-bit,
  // and the parts' own 64-bit ones) and the foreseen load; per thread, a laid-out row.
  const double perpop = (n + 1) * (7 * sizeof(std::ptrdiff_t) + 3 * (2 * sizeof(double) + sizeof(float)) +
                                   sizeof(double) + static_cast<double>(threadcount()) * sizeof(laidentry));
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
  const char* bins[] = {"0-0.10",    "0.11-0.20", "0.21-0.30", "0.31-0.40", "0.41-0.50",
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
// allocation or write ends the run as an input/output failure.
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
