// The Q matrix: makeqmatrix.
//
// Every individual's row holds the fraction of its genes from each base population, in
// 32-bit reals. Each parent passes on half: an unknown parent half to its own base
// population, a known parent half of its own row. Rows are sparse (records.h): only nonzero
// fractions are stored, in base-population order. A row is formed as the dense computation
// would form it element by element: the sire's half first (0.5 x s), then the dam's half
// added (r + 0.5 x d), each a single-precision operation; where a parent has no entry its
// term is 0.0, which changes no bits, so the stored values are those of the dense rows.
//
// Every parent's row must be final before its offspring's. On one thread, when every known
// parent has a lower code than its offspring (the usual pedigree), the rows are built in
// code order. Otherwise: a row depends only on its parents' rows, and a known parent has a
// lower generation number than its offspring, so the rows are built generation by
// generation (1, 2, ...), and the rows of one generation at the same time on several of
// the team's workers (as many as it has work for), each worker taking runs of the
// generation's individuals (in internal-code order) and appending their rows to blocks of
// its own. The values do not depend on the order or the thread, only where a row lies in
// memory does.
// Individuals without a generation number come last, in code order, on one thread; a
// complete run never has any (they stop the run first), and for them the result depends on
// that order: a parent not yet built contributes nothing, as in one pass in code order.
// Both orders give the same rows when parents precede their offspring.
//
// On a national pedigree the time goes into reading the parents' rows, which lie anywhere
// in memory; the loop asks for them ahead of their use (prefetchlocations, prefetchrows).
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/pedigree.h"
#include "platform/channels.h"
#include "platform/prefetch.h"
#include "platform/stops.h"

namespace tvx {

namespace {

// The len entries of a parent, with the stored population type Pop: base populations in
// pops, their fractions in fracs.
template <class Pop>
struct parententries {
  const Pop* pops;
  const float* fracs;
  std::size_t len;
};

constexpr float wholeshare = 1.0f;

// The entries a parent passes on: a known parent's row, or for an unknown parent the single
// entry 1.0 of its base population (half of it is 0.5, the dense value), kept in unknownpop.
template <class Pop>
parententries<Pop> parentrow(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t code,
                             Pop& unknownpop) {
  if (isunknownparent(code, nindiv)) {
    unknownpop = static_cast<Pop>(code - nindiv);
    return {&unknownpop, &wholeshare, 1};
  }
  const qrowview row = qrow(individuals, code);
  return {static_cast<const Pop*>(row.pops), row.fracdata, row.len};
}

// The loop over the individuals asks for the parents' row locations aheadlocation
// individuals ahead and for the rows themselves aheadrow ahead (by then their locations
// have arrived), so that these loads overlap instead of waiting one after the other.
constexpr std::size_t aheadlocation = 24;
constexpr std::size_t aheadrow = 8;

void prefetchlocations(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t i) {
  for (std::int32_t p : {individuals.sire[i], individuals.dam[i]})
    if (!isunknownparent(p, nindiv)) prefetch(&individuals.qmatrix.rows[p]);
}

void prefetchrows(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t i) {
  constexpr std::size_t line = 64;
  for (std::int32_t p : {individuals.sire[i], individuals.dam[i]}) {
    if (isunknownparent(p, nindiv)) continue;
    const qrowview row = qrow(individuals, p);
    if (row.empty()) continue;
    const char* first = static_cast<const char*>(row.data());
    const char* last = reinterpret_cast<const char*>(row.fracdata + row.len) - 1;
    for (const char* at = first; at <= last; at += line) prefetch(at);
    prefetch(last);
  }
}

// Merges the halves of the sire's entries s and the dam's entries d into pops and fracs, in
// base-population order, leaving out fractions that come out 0.0 (a share halved below the
// smallest 32-bit real); returns the number of entries written. pops and fracs have room
// for s.len + d.len entries.
template <class Pop>
std::size_t mergehalves(parententries<Pop> s, parententries<Pop> d, Pop* pops, float* fracs) {
  std::size_t a = 0, b = 0, n = 0;
  auto put = [&](Pop pop, float frac) {
    pops[n] = pop;
    fracs[n] = frac;
    n += frac != 0.0f;
  };
  while (a < s.len && b < d.len) {
    if (s.pops[a] < d.pops[b]) {
      put(s.pops[a], 0.5f * s.fracs[a]);
      ++a;
    } else if (d.pops[b] < s.pops[a]) {
      put(d.pops[b], 0.5f * d.fracs[b]);
      ++b;
    } else {
      float half = 0.5f * s.fracs[a];
      put(s.pops[a], half + 0.5f * d.fracs[b]);
      ++a;
      ++b;
    }
  }
  for (; a < s.len; ++a) put(s.pops[a], 0.5f * s.fracs[a]);
  for (; b < d.len; ++b) put(d.pops[b], 0.5f * d.fracs[b]);
  return n;
}

// What one thread builds rows with: its writer (a block of its own) and room for one row
// while it is merged.
template <class Pop>
struct rowbuilder {
  qrowwriter writer;
  std::vector<Pop> pops;
  std::vector<float> fracs;
};

// Builds and stores the rows of the individuals codeat(0), ..., codeat(count - 1), in that
// order; each parent's row must be final before its offspring's, and no other builder may
// store these rows at the same time. Memory that cannot be had is the memory failure (a
// runstop).
template <class Pop, class Codeat>
void buildrows(typeindividuals& individuals, std::int32_t nindiv, std::size_t count, Codeat codeat,
               rowbuilder<Pop>& builder) {
  for (std::size_t k = 0; k < count; ++k) {
    if (k + aheadlocation < count) prefetchlocations(individuals, nindiv, codeat(k + aheadlocation));
    if (k + aheadrow < count) prefetchrows(individuals, nindiv, codeat(k + aheadrow));
    const std::int32_t i = codeat(k);
    Pop unknownsire{}, unknowndam{};
    const parententries<Pop> s = parentrow(individuals, nindiv, individuals.sire[i], unknownsire);
    const parententries<Pop> d = parentrow(individuals, nindiv, individuals.dam[i], unknowndam);
    const std::size_t room = s.len + d.len;
    if (builder.pops.size() < room) {
      try {
        builder.pops.resize(room);
        builder.fracs.resize(room);
      } catch (const std::bad_alloc&) {
        outofmemory("the Q matrix");
      }
    }
    const std::size_t len = mergehalves(s, d, builder.pops.data(), builder.fracs.data());
    putqrow(individuals, builder.writer, i, builder.pops.data(), builder.fracs.data(), len);
  }
}

// Builds and stores the rows of codes, in that order, as buildrows does.
template <class Pop>
void buildlisted(typeindividuals& individuals, std::int32_t nindiv, std::span<const std::int32_t> codes,
                 rowbuilder<Pop>& builder) {
  buildrows(individuals, nindiv, codes.size(), [codes](std::size_t k) { return codes[k]; }, builder);
}

// Builds every row on this thread in internal-code order, for a pedigree whose known parents
// precede their offspring: the rows lie in memory in the order the reports read them, and no
// generation order is needed.
template <class Pop>
void buildincodeorder(typeindividuals& individuals, std::int32_t nindiv) {
  rowbuilder<Pop> builder;
  builder.writer = individuals.qmatrix.tail;
  buildrows(individuals, nindiv, static_cast<std::size_t>(nindiv),
            [](std::size_t k) { return static_cast<std::int32_t>(k + 1); }, builder);
  individuals.qmatrix.tail = builder.writer;
}

// Individuals of a generation worth a worker of their own.
constexpr std::size_t perworker = 1024;

// Individuals a worker takes from a generation of count at a time: runs long enough that a
// worker's rows lie together and the prefetches ahead pay, short enough that each of the
// workers gets several runs.
std::size_t runlength(std::size_t count, int workers) {
  return std::clamp<std::size_t>(count / (4 * static_cast<std::size_t>(workers)), 64, 2048);
}

// Builds every row, generation after generation, each generation on as many of the team's
// workers as it has work for; then the individuals without a generation number, on this
// thread. Worker w appends to the blocks of builder w, so that a worker's blocks fill up
// across generations. A failure on any worker is raised here once the generation's workers
// have stopped.
template <class Pop>
void buildbygeneration(typeindividuals& individuals, std::int32_t nindiv, const generationorder& order,
                       workteam& team) {
  std::vector<rowbuilder<Pop>> builders;
  try {
    builders.resize(static_cast<std::size_t>(team.size));
  } catch (const std::bad_alloc&) {
    outofmemory("the Q matrix");
  }
  builders[0].writer = individuals.qmatrix.tail;
  for (std::int32_t g = 1; g <= order.maxgen; ++g) {
    const std::span<const std::int32_t> codes = generationcodes(order, g);
    const int workers = static_cast<int>(std::clamp<std::size_t>(codes.size() / perworker, 1, builders.size()));
    forpieces(team, workers, codes.size(), runlength(codes.size(), workers),
              [&](std::size_t first, std::size_t end, int worker) {
                buildlisted(individuals, nindiv, codes.subspan(first, end - first),
                            builders[static_cast<std::size_t>(worker)]);
              });
  }
  buildlisted(individuals, nindiv, generationcodes(order, 0), builders[0]);
  individuals.qmatrix.tail = builders[0].writer;
}

}  // namespace

// Reads sire, dam and generation of individuals 1..nindiv and stores their Q rows (each
// once). Writes the highest parent code and the number of base populations it implies to
// standard output. Memory that cannot be had is the memory failure.
void makeqmatrix(typeindividuals& individuals, std::int32_t nindiv, workteam& team) {
  // The number of base populations the highest code implies is taken in 32-bit arithmetic
  // that wraps around: with no individuals it stays the smallest 32-bit integer.
  std::int32_t highestcode = std::numeric_limits<std::int32_t>::min();
  for (std::int32_t i = 1; i <= nindiv; ++i)
    highestcode = std::max({highestcode, individuals.sire[i], individuals.dam[i]});
  io::writefreespaced(io::unit_screen, {" MakeQmatrix: highest base population ID       : ", highestcode});
  const std::int32_t npopimplied =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(highestcode) - static_cast<std::uint32_t>(nindiv));
  io::writefreespaced(io::unit_screen, {"MakeQmatrix: number of base populations    : ", npopimplied});

  assert(parentcodesvalid(individuals, nindiv));
  if (team.size == 1 && parentsprecede(individuals, nindiv, team)) {
    if (individuals.qmatrix.wide)
      buildincodeorder<std::uint32_t>(individuals, nindiv);
    else
      buildincodeorder<std::uint16_t>(individuals, nindiv);
    return;
  }
  const generationorder order = bygeneration(individuals, nindiv, team);
  if (individuals.qmatrix.wide)
    buildbygeneration<std::uint32_t>(individuals, nindiv, order, team);
  else
    buildbygeneration<std::uint16_t>(individuals, nindiv, order, team);
}

}  // namespace tvx
