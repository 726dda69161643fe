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
//
// On several workers a pass is split by base populations, never by individuals: each part
// takes a range lo..hi of base populations, their denominators and the pairs whose first
// member lies in it, and walks every individual in code order, reading of each row only the
// entries from its first in lo..hi on. Every sum so gets the terms of one walk in the same
// order, whatever the parts. The ranges are cut so that the parts have about the same work,
// and the parts walk the individuals block by block, about the same block at the same time,
// so that a block's rows come from memory once for all of them; which worker takes which
// part's next block is the block walk's choice (platform/blockwalk.h), which may also split a
// part in two at a block (its lower and its upper base populations, of about the same work as
// measured on sampled rows, each going on with its own sums), so that a part left to the end,
// or left behind by a worker that lost its processor, is shared among the workers. In the
// run the first pass also makes the sums of the equivalent numbers, part by part
// (equivalentnumbers.h).
#include "reports/autosimilarity.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/blockwalk.h"
#include "platform/channels.h"
#include "platform/sanitizers.h"
#include "platform/stops.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/equivalentnumbers.h"
#include "reports/presencemasks.h"
#include "reports/reports.h"

namespace tvx {

namespace {

// The entries of an individual's row that a part's pair loops read: those from the first in
// the part's base populations on, n in all (at least 2), of which the first nfirst lie in
// them. The loops take their base populations as stored (16 or 32 bits) and their 32-bit
// fractions; the smaller of two, taken exactly to 64-bit, is the term of every analysis with a
// presence flag. The sums of the pair (x, y), x < y, at a stride of width sums per pair, start
// at (pairbase[pop(x)] + pop(y) - 2) * stride (the second member of a pair is at least base
// population 2).
struct rowtail {
  const float* fracs;
  std::size_t n;
  std::size_t nfirst;
};

// Adds the genotype term c * min(q(x), q(y)) of the pairs (x, y), x < nfirst, of t to their
// sums (one per pair); pops are t's populations as stored.
template <class Pop>
[[gnu::always_inline]] inline void addgenotypepairs(double* sums, const Pop* pops, const rowtail& t,
                                                    const std::ptrdiff_t* pairbase, float c) {
  const float* fracs = t.fracs;
  const std::size_t n = t.n;
  const std::size_t xend = std::min(t.nfirst, n - 1);
  for (std::size_t x = 0; x < xend; ++x) {
    const float qx = fracs[x];
    double* pairs = sums + pairbase[pops[x]] - 2;
    for (std::size_t y = x + 1; y < n; ++y) {
      const float term = c * std::min(qx, fracs[y]);
      pairs[pops[y]] += term;
    }
  }
}

// Adds the term min(q(x), q(y)) of the pairs (x, y), x < nfirst, of t (populations pops as
// stored) to width sums of the pair from the pair's start in sums on (stride sums per pair),
// each masked by its column of mask (presencemasks.h): a flagged code receives the phenotype
// term, the others +0.0. Always inlined, so that it is compiled for its caller's target.
template <class Pop, class Stride, class Width>
[[gnu::always_inline]] inline void addmaskedpairs(double* sums, const Pop* pops, const rowtail& t,
                                                  const std::ptrdiff_t* pairbase, Stride stride,
                                                  const std::uint64_t* mask, Width width) {
  const float* fracs = t.fracs;
  const std::size_t n = t.n;
  const std::size_t xend = std::min(t.nfirst, n - 1);
  for (std::size_t x = 0; x < xend; ++x) {
    const float qx = fracs[x];
    double* pairs = sums + (pairbase[pops[x]] - 2) * stride;
    for (std::size_t y = x + 1; y < n; ++y) {
      const std::uint64_t term = std::bit_cast<std::uint64_t>(static_cast<double>(std::min(qx, fracs[y])));
      double* pair = pairs + static_cast<std::ptrdiff_t>(pops[y]) * stride;
      for (int k = 0; k < width; ++k) pair[k] += maskedterm(term, mask[k]);
    }
  }
}

// Adds the masked term min(q(x), q(y)) of the pairs (x, y), x < nfirst, of t (populations
// pops as stored) to the pair's width sums: addmaskedpairs with the number of sums known to
// the compiler, over them all for up to eight, else eight at a time, skipping those whose codes
// are all without the flag (the caller skips an individual without any flag). Always inlined,
// as addmaskedpairs.
template <class Pop>
[[gnu::always_inline]] inline void addflaggedpairs(double* sums, const Pop* pops, const rowtail& t,
                                                   const std::ptrdiff_t* pairbase, const std::uint64_t* mask,
                                                   std::ptrdiff_t width) {
  if (width <= 8) {
    withfixedwidth(width, [&](auto fixed) __attribute__((always_inline)) {
      addmaskedpairs(sums, pops, t, pairbase, fixed, mask, fixed);
    });
    return;
  }
  for (std::ptrdiff_t k = 0; k < width; k += 8) {
    const std::ptrdiff_t w = std::min<std::ptrdiff_t>(width - k, 8);
    if (std::all_of(mask + k, mask + k + w, [](std::uint64_t m) { return m == 0; })) continue;
    withfixedwidth(w, [&](auto fixed) __attribute__((always_inline)) {
      addmaskedpairs(sums + k, pops, t, pairbase, width, mask + k, fixed);
    });
  }
}

// Individuals between the request for a Q row and its use (prefetchqrow): the rows lie
// anywhere in memory when the Q matrix was built on several threads.
constexpr std::int32_t rowsahead = 16;

// Ends the run: the Q row of individual i is not in base-population order within 1..npop.
[[noreturn]] void rowoutoforder(std::int64_t i) {
  internalerror("Q row of individual " + std::to_string(i) + " out of base-population order");
}

// The stops of a walk are those one walk in code order meets first: at individual i, its row
// out of order (order 2 i), else a presence flag other than 0 or 1 that the walk reads
// (order 2 i + 1): the flags of the pass's codes of an individual with two entries or more.
// The equivalent-number sums made in the walk have their own first stop: a presence flag of
// any code of an individual with a row.
constexpr std::int64_t nostop = std::numeric_limits<std::int64_t>::max();

// Lowers the stop in at to order when order is lower.
void lowerstop(std::atomic<std::int64_t>& at, std::int64_t order) {
  for (std::int64_t held = at.load(std::memory_order_relaxed);
       order < held && !at.compare_exchange_weak(held, order, std::memory_order_relaxed);) {
  }
}

// Raises the stop of the walk of the given order.
[[noreturn]] void raisewalkstop(std::int64_t order) {
  if (order % 2 == 0) rowoutoforder(order / 2);
  badpresenceflag(order / 2);
}

// The stop of the equivalent-number sums at individual i, to be raised at their report.
std::exception_ptr equivalentstopat(std::int64_t i) {
  try {
    badpresenceflag(i);
  } catch (...) {
    return std::current_exception();
  }
}

// True when the n populations of a stored row are in strictly increasing order within
// 1..npop.
template <class Pop>
bool rowinorder(const Pop* pops, std::size_t n, std::int32_t npop) {
  bool inorder = pops[0] >= 1 && pops[n - 1] <= static_cast<std::uint32_t>(npop);
  for (std::size_t k = 1; k < n; ++k) inorder &= pops[k - 1] < pops[k];
  return inorder;
}

// True when the presence flags of codes first..first+n-1 of individual i are each 0 or 1.
bool flagsvalid(const typeindividuals& ind, std::int64_t i, std::int32_t first, std::int32_t n) {
  const std::uint8_t* flags = &ind.effecttrait[etindex(ind, i, first)];
  unsigned seen = 0;
  for (std::int32_t c = 0; c < n; ++c) seen |= flags[c];
  return seen <= 1;
}

// Individuals of a block of the walk (log2), and blocks checked at most ahead of the part
// furthest behind (two per worker, up to blocksahead). The parts walk the individuals block
// by block (platform/blockwalk.h). Each block is checked before any part sums it, by one worker
// (again for a part left behind once its buffer has been used again): its rows' order, the
// presence flags the walk reads, and where each part's entries begin in each row (the block's
// cuts). The parts' blocks are handed to the workers so that
// the parts sum about the same block at the same time, and a block's rows, read by every
// part, come from memory once.
constexpr int blockbits = 13;
constexpr std::int64_t blocksahead = 16;

// What the parts of a pass share: the pass, its ranges of base populations (the parts it
// starts with, whose cuts the checked blocks hold) and whether the walk makes the
// equivalent-number sums.
struct walk {
  const typeindividuals& ind;
  std::int32_t nindiv;
  typeautosimpass& s;
  std::span<const poprange> ranges;
  bool equivalent;
};

// A checked block of individuals: per individual where its row's populations are stored
// (null for an empty row) and the cuts of its row, nranges + 1 numbers of the stored type of
// the populations (cut r: the place of its first entry in range r's base populations; cut
// nranges: its number of entries).
template <class Pop>
struct checkedblock {
  std::vector<const void*> rows;
  std::vector<Pop> cuts;
};

// The individuals first..last of block b.
std::int32_t blockfirst(std::int64_t b) { return static_cast<std::int32_t>((b << blockbits) + 1); }
std::int32_t blocklast(const walk& w, std::int64_t b) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(w.nindiv, (b + 1) << blockbits));
}

// Checks block b into slot: its rows' order, the presence flags the walk reads, and the cuts.
// Lowers the stops of the walk and of the equivalent-number sums to the first met in it
// (after a stop of the walk, the block's rows are left as they are: it is not summed).
template <class Pop>
void checkblock(const walk& w, std::int64_t b, checkedblock<Pop>& slot, std::atomic<std::int64_t>& stop,
                std::atomic<std::int64_t>& equivalentstop) {
  const typeindividuals& ind = w.ind;
  const typeautosimpass& s = w.s;
  const std::size_t nranges = w.ranges.size();
  const std::int32_t first = blockfirst(b), last = blocklast(w, b);
  bool equivalentmet = false;
  for (std::int32_t i = first; i <= last; ++i) {
    if (i + rowsahead <= last) prefetchqrow(ind, i + rowsahead);
    const std::size_t k = static_cast<std::size_t>(i - first);
    Pop* cut = slot.cuts.data() + k * (nranges + 1);
    const qrowview row = qrow(ind, i);
    const std::size_t n = row.size();
    slot.rows[k] = row.pops;
    if (n == 0) {
      std::fill(cut, cut + nranges + 1, Pop{0});
      continue;
    }
    const Pop* pops = static_cast<const Pop*>(row.pops);
    if (!rowinorder(pops, n, s.npop)) {
      lowerstop(stop, 2 * std::int64_t{i});
      return;
    }
    // The pair sums read the pass's flags of an individual with two entries or more.
    if (n >= 2 && !((s.nphen == 0 || flagsvalid(ind, i, s.phenfirst, s.nphen)) &&
                    (s.ngenphen == 0 || ind.genotyped[i] == 0 || flagsvalid(ind, i, s.genphenfirst, s.ngenphen)))) {
      lowerstop(stop, 2 * std::int64_t{i} + 1);
      return;
    }
    if (w.equivalent && !equivalentmet && s.nefftr > 0 && !flagsvalid(ind, i, 1, s.nefftr)) {
      lowerstop(equivalentstop, i);
      equivalentmet = true;
    }
    std::size_t at = 0;
    for (std::size_t r = 0; r < nranges; ++r) {
      const std::uint32_t lo = static_cast<std::uint32_t>(w.ranges[r].lo);
      while (at < n && pops[at] < lo) ++at;
      cut[r] = static_cast<Pop>(at);
    }
    cut[nranges] = static_cast<Pop>(n);
  }
}

// One part of a pass: its base populations lo..hi, within range col of the walk's ranges
// (the part that range started as, or one split off it), and what it sums besides the pair
// sums, which it adds to the pass's own (the parts add to pairs of their own): its
// denominators (1..npop, only lo..hi used) and the equivalent-number sums of lo..hi when the
// walk makes them.
struct passpart {
  std::int32_t lo = 1, hi = 0;
  std::size_t col = 0;
  table1<double> genomicbase, all, genotyped;
  equivalentpart equivalent;
  std::vector<std::uint64_t> phenmask;  // the presence masks of an individual
  std::vector<std::uint64_t> genphenmask;
};

// Where a row's entries of a part lie: the row's populations as stored and its number of
// entries, the first entry in the part's base populations, and how many of them there are
// (0: the row has none there).
template <class Pop>
struct partentries {
  const Pop* stored = nullptr;
  std::size_t n = 0, from = 0, nfirst = 0;
};

// The entries of part's base populations in the row of the individual at place k of checked
// block b: from the cuts of the part's range, narrowed to the part when it was split off it.
template <class Pop>
[[gnu::always_inline]] inline partentries<Pop> checkedentries(const walk& w, const checkedblock<Pop>& b,
                                                               std::size_t k, const passpart& part) {
  const std::size_t nranges = w.ranges.size();
  const Pop* cut = b.cuts.data() + k * (nranges + 1);
  partentries<Pop> e;
  e.from = cut[part.col];
  std::size_t end = cut[part.col + 1];
  if (e.from == end) return e;
  e.n = cut[nranges];
  e.stored = static_cast<const Pop*>(b.rows[k]);
  const poprange& range = w.ranges[part.col];
  if (part.lo != range.lo)
    while (e.from < end && e.stored[e.from] < static_cast<std::uint32_t>(part.lo)) ++e.from;
  if (part.hi != range.hi) {
    end = e.from;
    while (end < e.n && e.stored[end] <= static_cast<std::uint32_t>(part.hi)) ++end;
  }
  e.nfirst = end - e.from;
  return e;
}

// Adds the individuals of block number block, checked into b, to part, base populations
// lo..hi, in code order: to the denominators of lo..hi, the pair sums of every pair whose
// first member lies in lo..hi and the part's equivalent-number sums. Of each row it reads the
// entries from its first in lo..hi on. Pop is the stored type of the rows' populations.
template <class Pop>
[[gnu::always_inline]] inline void sumblockof(const walk& w, std::int64_t block, const checkedblock<Pop>& b,
                                              passpart& part) {
  const typeindividuals& ind = w.ind;
  typeautosimpass& s = w.s;
  const std::size_t nranges = w.ranges.size();
  const std::ptrdiff_t* pairbase = s.pairbase.data();
  const std::int32_t first = blockfirst(block), last = blocklast(w, block);
  for (std::int32_t i = first; i <= last; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - first);
    if (i + rowsahead <= last) {
      // The rows lie in the shared cache once the block is checked; asked for ahead, they
      // are at hand when the part reads them.
      const Pop* aheadcut = b.cuts.data() + (k + rowsahead) * (nranges + 1);
      if (aheadcut[part.col + 1] != aheadcut[part.col]) {
        const Pop* aheadrow = static_cast<const Pop*>(b.rows[k + rowsahead]);
        const std::size_t n = aheadcut[nranges];
        prefetch(aheadrow + aheadcut[part.col]);
        prefetch(reinterpret_cast<const float*>(aheadrow) + qpopwords(n, sizeof(Pop) == 4) + n - 1);
      }
    }
    const partentries<Pop> e = checkedentries(w, b, k, part);
    const std::size_t from = e.from, nfirst = e.nfirst, n = e.n;
    if (nfirst == 0) continue;
    constexpr bool wide = sizeof(Pop) == 4;
    const qrowview row{e.stored, reinterpret_cast<const float*>(e.stored) + qpopwords(n, wide), n, wide};
    const Pop* pops = e.stored + from;
    const float* fracs = row.fracdata + from;
    const std::size_t nlaid = n - from;

    // Denominators.
    const float c = ind.genomicbase[i];
    const std::uint8_t g = ind.genotyped[i];
    if (s.nphen > 0)
      for (std::size_t x = 0; x < nfirst; ++x) part.all[pops[x]] += fracs[x];
    if (s.ngenphen > 0 && g == 1)
      for (std::size_t x = 0; x < nfirst; ++x) part.genotyped[pops[x]] += fracs[x];
    if (s.hasgenotype && std::fabs(c) > genomicthreshold) {
      for (std::size_t x = 0; x < nfirst; ++x) {
        const float term = c * fracs[x];
        part.genomicbase[pops[x]] += term;
      }
    }
    if (w.equivalent) addequivalentterms(part.equivalent, ind, i, row, from, from + nfirst, true);

    // Overlap sums of the pairs whose first member lies in lo..hi.
    if (nlaid < 2) continue;
    const rowtail tail{fracs, nlaid, nfirst};
    if (s.nphen > 0 && checkedpresencemasks(ind, i, s.phenfirst, s.nphen, part.phenmask.data()))
      addflaggedpairs(s.phen.data(), pops, tail, pairbase, part.phenmask.data(), s.nphen);
    if (s.hasgenotype && c > genomicthreshold) addgenotypepairs(s.genotype.data(), pops, tail, pairbase, c);
    if (s.ngenphen > 0 && g != 0 &&
        checkedpresencemasks(ind, i, s.genphenfirst, s.ngenphen, part.genphenmask.data()))
      addflaggedpairs(s.genphen.data(), pops, tail, pairbase, part.genphenmask.data(), s.ngenphen);
  }
}

// Where the processor offers wider vector instructions, the walk of a block (with its pair
// loops) is compiled a second time for them and the version the processor can run is chosen
// when the program starts. Both versions do the same 64-bit adds. (Not under
// ThreadSanitizer, whose instrumented chooser would run before the sanitizer is ready.)
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(TVX_THREAD_SANITIZER)
#define TVX_WIDEVECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TVX_WIDEVECTORS
#endif

// sumblockof for rows whose populations are stored in 16 bits, and in 32 bits.
TVX_WIDEVECTORS void sumblock(const walk& w, std::int64_t block, const checkedblock<std::uint16_t>& b,
                              passpart& part) {
  sumblockof(w, block, b, part);
}
TVX_WIDEVECTORS void sumblock(const walk& w, std::int64_t block, const checkedblock<std::uint32_t>& b,
                              passpart& part) {
  sumblockof(w, block, b, part);
}

// The work of base populations, measured on the rows of some individuals spread over
// 1..nindiv: per row that has an entry in a range's base populations a share for reading it
// (rowshare), per such entry a share for its denominators (entryshare), and per pair that the
// entry is the first member of a share for its sums (pairshare); the shares as measured on
// national cases. Each entry of the rows is kept under its base population (1..npop; 0 is
// unused) with the base population before it in its row (0 for none) and the pairs after it.
constexpr std::int64_t rowshare = 64;
constexpr std::int64_t entryshare = 3;
constexpr std::int64_t pairshare = 2;
struct sampledentry {
  std::int32_t before;
  std::int32_t after;
};
using popwork = std::vector<std::vector<sampledentry>>;

// The work of base populations 1..npop, from the rows of some 16,000 individuals of 1..nindiv.
popwork samplework(const typeindividuals& ind, std::int32_t nindiv, std::int32_t npop) {
  constexpr std::int32_t samples = 1 << 14;
  popwork entries(static_cast<std::size_t>(std::max(npop, 0)) + 1);
  const std::int32_t step = std::max(nindiv / samples, 1);
  for (std::int32_t i = step; i <= nindiv; i += step) {
    const qrowview row = qrow(ind, i);
    std::int32_t before = 0;
    for (std::size_t x = 0; x < row.size(); ++x) {
      const std::int32_t pop = row.pop(x);
      if (pop <= before || pop > npop) break;  // a row out of order: the walk stops at it
      entries[static_cast<std::size_t>(pop)].push_back({before, static_cast<std::int32_t>(row.size() - 1 - x)});
      before = pop;
    }
  }
  return entries;
}

// Cuts base populations first..last of work into at most parts ranges in order, of about the
// same work (a range of one base population may have more); one range when work has none.
std::vector<poprange> cutbywork(const popwork& work, std::int32_t first, std::int32_t last, int parts) {
  // Cuts first..last into ranges whose work stays within share each; returns their number,
  // and the ranges in out when given.
  const auto cut = [&](std::int64_t share, std::vector<poprange>* out) {
    int count = 0;
    std::int64_t sum = 0;
    std::int32_t lo = first;
    for (std::int32_t pop = first; pop <= last; ++pop) {
      std::int64_t add = 0, alone = 0;  // added to the range, and as the first of a new one
      for (const sampledentry& e : work[static_cast<std::size_t>(pop)]) {
        add += entryshare + pairshare * e.after + (e.before < lo ? rowshare : 0);
        alone += entryshare + pairshare * e.after + rowshare;
      }
      if (pop > lo && sum + add > share) {
        if (out != nullptr) out->push_back({lo, pop - 1});
        ++count;
        lo = pop;
        sum = alone;
      } else {
        sum += add;
      }
    }
    if (out != nullptr) out->push_back({lo, last});
    return count + 1;
  };
  // The smallest share that needs no more than the ranges asked for.
  std::int64_t low = 0, high = 1;
  for (std::int32_t pop = first; pop <= last; ++pop)
    for (const sampledentry& e : work[static_cast<std::size_t>(pop)])
      high += entryshare + pairshare * e.after + rowshare;
  while (low + 1 < high) {
    const std::int64_t share = low + (high - low) / 2;
    if (cut(share, nullptr) <= parts)
      high = share;
    else
      low = share;
  }
  std::vector<poprange> ranges;
  cut(high, &ranges);
  return ranges;
}

// Cuts base populations 1..npop into at most parts ranges of about the same work, as
// autosimranges does.
std::vector<poprange> cutpopulations(const popwork& work, std::int32_t npop, int parts) {
  if (npop <= 1 || parts <= 1) return {{1, std::max(npop, 0)}};
  return cutbywork(work, 1, npop, std::min(parts, npop));
}

// A pass as its workers walk it (blockwork's context): the parts (those split off the
// walk's ranges after them), the checked blocks, and the first stops met.
template <class Pop>
struct passwalk {
  const walk& w;
  std::vector<passpart>& parts;
  const popwork& work;  // where a part is split (empty: at the middle of its base populations)
  walkhook hook;
  std::vector<checkedblock<Pop>> buffers;
  std::atomic<std::int64_t> stop{nostop};
  std::atomic<std::int64_t> equivalentstop{nostop};
};

// Splits part r of p into r (the lower base populations) and n (the upper ones, their
// denominators and equivalent-number sums moved over), of about the same work as p's work
// measures it (without a measure, at the middle of its base populations); false when r has
// one base population, or without the memory for n.
template <class Pop>
bool splitpassof(passwalk<Pop>& p, int r, int n) {
  passpart& part = p.parts[static_cast<std::size_t>(r)];
  passpart& upper = p.parts[static_cast<std::size_t>(n)];
  if (part.hi <= part.lo) return false;
  const typeautosimpass& s = p.w.s;
  std::int32_t middle = part.lo + (part.hi - part.lo + 1) / 2;
  try {
    if (!p.work.empty())
      if (const std::vector<poprange> halves = cutbywork(p.work, part.lo, part.hi, 2); halves.size() == 2)
        middle = halves[1].lo;
    for (auto [from, to] : {std::pair{&part.genomicbase, &upper.genomicbase}, std::pair{&part.all, &upper.all},
                            std::pair{&part.genotyped, &upper.genotyped}}) {
      if (from->count() == 0) continue;
      allocate1(*to, s.npop, 0.0);
      for (std::int32_t pop = middle; pop <= part.hi; ++pop) (*to)[pop] = (*from)[pop];
    }
    upper.phenmask.assign(part.phenmask.size(), 0);
    upper.genphenmask.assign(part.genphenmask.size(), 0);
    // Last, as it is the one step that changes part (and leaves it as it was when it fails).
    if (p.w.equivalent) splitequivalentpart(part.equivalent, upper.equivalent, middle);
  } catch (const std::bad_alloc&) {
    return false;
  }
  upper.lo = middle;
  upper.hi = part.hi;
  upper.col = part.col;
  part.hi = middle - 1;
  return true;
}

// The walk's work on a pass p (a passwalk<Pop>).
template <class Pop>
blockwork passwork(passwalk<Pop>& p) {
  blockwork work;
  work.context = &p;
  work.check = [](void* context, std::int64_t b, int k) {
    passwalk<Pop>& p = *static_cast<passwalk<Pop>*>(context);
    checkblock(p.w, b, p.buffers[static_cast<std::size_t>(k)], p.stop, p.equivalentstop);
  };
  work.sum = [](void* context, int r, std::int64_t b, int k) {
    passwalk<Pop>& p = *static_cast<passwalk<Pop>*>(context);
    if (p.hook.onblock != nullptr) p.hook.onblock(p.hook.context, r, b);
    sumblock(p.w, b, p.buffers[static_cast<std::size_t>(k)], p.parts[static_cast<std::size_t>(r)]);
    if (p.hook.onadded != nullptr) p.hook.onadded(p.hook.context, r, b);
  };
  work.split = [](void* context, int r, int n) { return splitpassof(*static_cast<passwalk<Pop>*>(context), r, n); };
  work.stopped = [](void* context) {
    return static_cast<passwalk<Pop>*>(context)->stop.load(std::memory_order_acquire) != nostop;
  };
  return work;
}

}  // namespace

std::vector<poprange> autosimranges(const typeindividuals& ind, std::int32_t nindiv, std::int32_t npop,
                                    int parts) {
  return cutpopulations(npop > 1 && parts > 1 ? samplework(ind, nindiv, npop) : popwork{}, npop, parts);
}

namespace {

// Starts a pass of analyses first..last: its pair positions and zero pair sums.
typeautosimpass newpass(std::int32_t nefftr, std::int32_t npop, std::int32_t first, std::int32_t last) {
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
  return s;
}

// Parts that the splitting of a walk may add, per worker.
constexpr int splitsperworker = 4;

// Sums pass s over individuals 1..nindiv split by the base populations of ranges (which cover
// 1..npop in order, the first from 1), each range a part, on the team's workers when a team
// is given (else on this thread), a part split where work says; with the equivalent-number
// sums into ahead when it is given (with their stop, if any). Raises the first stop of the
// walk; a failed allocation throws std::bad_alloc. Pop is the stored type of the rows'
// populations.
template <class Pop>
void sumpass(const typeindividuals& ind, std::int32_t nindiv, typeautosimpass& s,
             std::span<const poprange> ranges, const popwork& work, workteam* team, equivalentsumsahead* ahead,
             walkhook hook) {
  const std::int32_t npop = s.npop;
  const std::size_t nranges = ranges.size();
  const int workers = team != nullptr ? static_cast<int>(std::min<std::size_t>(nranges, team->size)) : 1;
  const int nparts = static_cast<int>(nranges);
  const int mostparts = std::max(nparts, std::min(nparts + splitsperworker * workers, npop));
  std::vector<passpart> parts(static_cast<std::size_t>(mostparts));
  for (std::size_t r = 0; r < nranges; ++r) {
    passpart& part = parts[r];
    part.lo = ranges[r].lo;
    part.hi = ranges[r].hi;
    part.col = r;
    if (s.hasgenotype) allocate1(part.genomicbase, npop, 0.0);
    if (s.nphen > 0) allocate1(part.all, npop, 0.0);
    if (s.ngenphen > 0) allocate1(part.genotyped, npop, 0.0);
    part.phenmask.assign(static_cast<std::size_t>(s.nphen), 0);
    part.genphenmask.assign(static_cast<std::size_t>(s.ngenphen), 0);
  }
  // The equivalent-number sums are small; without room for them they are made at their own
  // step, which then meets the memory failure itself.
  if (ahead != nullptr) {
    try {
      for (std::size_t r = 0; r < nranges; ++r)
        startequivalentpart(parts[r].equivalent, npop, s.nefftr, ranges[r].lo, ranges[r].hi);
    } catch (const std::bad_alloc&) {
      ahead = nullptr;
    }
  }
  const walk w{ind, nindiv, s, ranges, ahead != nullptr};
  const std::int64_t nblocks = (std::int64_t{std::max(nindiv, 0)} + (1 << blockbits) - 1) >> blockbits;
  const int checksahead = static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(2 * workers, blocksahead),
                                                                     1, std::max<std::int64_t>(nblocks, 1)));
  blockwalk turns;
  startblockwalk(turns, nparts, mostparts, nblocks, checksahead, workers);
  passwalk<Pop> p{w, parts, work, hook, std::vector<checkedblock<Pop>>(static_cast<std::size_t>(turns.nbuffers))};
  for (checkedblock<Pop>& buffer : p.buffers) {
    buffer.rows.resize(std::size_t{1} << blockbits);
    buffer.cuts.resize((std::size_t{1} << blockbits) * (nranges + 1));
  }
  const blockwork walkwork = passwork(p);
  if (team != nullptr)
    onworkers(*team, workers, [&](int) { walkblocks(turns, walkwork); });
  else
    walkblocks(turns, walkwork);
  if (const std::int64_t stop = p.stop.load(); stop != nostop) raisewalkstop(stop);

  table1<double> genomicbase, all, genotyped;
  if (s.hasgenotype) allocate1(genomicbase, npop, 0.0);
  if (s.nphen > 0) allocate1(all, npop, 0.0);
  if (s.ngenphen > 0) allocate1(genotyped, npop, 0.0);
  for (const passpart& part : parts) {
    for (std::int32_t pop = part.lo; pop <= part.hi; ++pop) {
      if (s.hasgenotype) genomicbase[pop] = part.genomicbase[pop];
      if (s.nphen > 0) all[pop] = part.all[pop];
      if (s.ngenphen > 0) genotyped[pop] = part.genotyped[pop];
    }
  }
  s.sumgenomicbase = roundedsums(genomicbase);
  s.sumall = roundedsums(all);
  s.sumgenotyped = roundedsums(genotyped);

  if (ahead != nullptr) {
    ahead->sums.assign((1 + 2 * static_cast<std::size_t>(s.nefftr)) * static_cast<std::size_t>(npop), 0.0f);
    for (const passpart& part : parts)
      if (part.lo <= part.hi) putequivalentpart(part.equivalent, ahead->sums);
    if (const std::int64_t stop = p.equivalentstop.load(); stop != nostop) ahead->stop = equivalentstopat(stop);
    ahead->made = true;
  }
}

// sumpass for the stored type of the rows' populations.
void sumpass(const typeindividuals& ind, std::int32_t nindiv, typeautosimpass& s,
             std::span<const poprange> ranges, const popwork& work, workteam* team, equivalentsumsahead* ahead,
             walkhook hook = {}) {
  if (ind.qmatrix.wide)
    sumpass<std::uint32_t>(ind, nindiv, s, ranges, work, team, ahead, hook);
  else
    sumpass<std::uint16_t>(ind, nindiv, s, ranges, work, team, ahead, hook);
}

}  // namespace

typeautosimpass sumautosimpass(const typeindividuals& ind, std::int32_t nindiv, std::int32_t nefftr,
                               std::int32_t npop, std::int32_t first, std::int32_t last,
                               std::span<const poprange> ranges, workteam* team, walkhook hook) {
  typeautosimpass s = newpass(nefftr, npop, first, last);
  const popwork work = team != nullptr ? samplework(ind, nindiv, npop) : popwork{};
  sumpass(ind, nindiv, s, ranges, work, team, nullptr, hook);
  return s;
}

typeautosimpass sumautosimpass(const typeindividuals& ind, std::int32_t nindiv,
                               std::int32_t nefftr, std::int32_t npop, std::int32_t first,
                               std::int32_t last) {
  const std::vector<poprange> whole = autosimranges(ind, nindiv, npop, 1);
  return sumautosimpass(ind, nindiv, nefftr, npop, first, last, whole, nullptr);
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
  // Per base population: its pair position, three denominators in 64 and in 32 bits, and the
  // walk's working rows (a part's checked row and equivalent-number sums), counted as 48 bytes.
  constexpr double workingbytes = 48;
  const double perpop = (n + 1) * (sizeof(std::ptrdiff_t) + 3 * (sizeof(double) + sizeof(float)) + workingbytes);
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
                           const autosimoptions& options, workteam* team, equivalentsumsahead* ahead) {
  const std::int32_t npop = std::max(basepop.npop, 0);
  const std::int32_t nefftr = std::max(efftrait.nefftr, 0);
  if (nindiv < 0 || nindiv > individuals.n || individuals.npop > npop ||
      nefftr > individuals.nefftr)
    internalerror("auto-similarity on a table of individuals of another size");
  const std::int32_t nanalyses = 1 + 2 * nefftr;

  try {
    const std::int32_t pergroup = autosimgroupsize(npop, nefftr, options);
    // The work of the base populations cuts them into the parts of the workers, and the parts
    // that the walk splits.
    const popwork work = team != nullptr && npop > 1 ? samplework(individuals, nindiv, npop) : popwork{};
    const std::vector<poprange> ranges =
        cutpopulations(work, npop, team != nullptr ? team->size * options.partsperworker : 1);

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
      typeautosimpass pass = newpass(nefftr, npop, first, last);
      sumpass(individuals, nindiv, pass, ranges, work, team, first == 0 ? ahead : nullptr);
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

void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           const autosimoptions& options) {
  computeautosimilarity(individuals, nindiv, efftrait, basepop, options, nullptr, nullptr);
}

void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           equivalentsumsahead& ahead, workteam& team) {
  computeautosimilarity(individuals, nindiv, efftrait, basepop, autosimoptions{}, &team, &ahead);
}

}  // namespace tvx
