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
// Every parent's row must be final before its offspring's. When every known parent has a
// lower code than its offspring (the usual pedigree) the rows are built in code order, and
// so lie in code order in memory, as the reports read them. Otherwise (a parent after its
// offspring, valid in yostra mode) they are built generation by generation (generation 1 in
// internal-code order, then 2, and so on); individuals without a generation number come
// last, in code order, and a complete run never has any (they stop the run first). Both
// orders give the same rows when parents precede their offspring.
//
// On a national pedigree the time goes into reading the parents' rows, which lie anywhere
// in memory; the loop asks for them ahead of their use (prefetchlocations, prefetchrows).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "analysis/analysis.h"
#include "analysis/pedigree.h"
#include "platform/channels.h"
#include "platform/prefetch.h"

namespace tvx {

namespace {

// The entries a parent passes on: a known parent's row, or for an unknown parent the single
// entry 1.0 of its base population (half of it is 0.5, the dense value).
std::span<const qentry> parentrow(const typeindividuals& individuals, std::int32_t nindiv,
                                  std::int32_t code, qentry& unknown) {
  if (!isunknownparent(code, nindiv)) return qrow(individuals, code);
  unknown = {code - nindiv, 1.0f};
  return {&unknown, 1};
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
    std::span<const qentry> row = qrow(individuals, p);
    if (row.empty()) continue;
    const char* first = reinterpret_cast<const char*>(row.data());
    const char* last = reinterpret_cast<const char*>(row.data() + row.size()) - 1;
    for (const char* at = first; at <= last; at += line) prefetch(at);
    prefetch(last);
  }
}

// Merges the halves of the sire's entries s and the dam's entries d into row, in
// base-population order, leaving out fractions that come out 0.0 (a share halved below the
// smallest 32-bit real); returns the number of entries written. row has room for
// s.size() + d.size() entries.
std::size_t mergehalves(std::span<const qentry> s, std::span<const qentry> d, qentry* row) {
  std::size_t a = 0, b = 0, n = 0;
  auto put = [&](std::int32_t pop, float frac) {
    row[n] = {pop, frac};
    n += frac != 0.0f;
  };
  while (a < s.size() && b < d.size()) {
    if (s[a].pop < d[b].pop) {
      put(s[a].pop, 0.5f * s[a].frac);
      ++a;
    } else if (d[b].pop < s[a].pop) {
      put(d[b].pop, 0.5f * d[b].frac);
      ++b;
    } else {
      float half = 0.5f * s[a].frac;
      put(s[a].pop, half + 0.5f * d[b].frac);
      ++a;
      ++b;
    }
  }
  for (; a < s.size(); ++a) put(s[a].pop, 0.5f * s[a].frac);
  for (; b < d.size(); ++b) put(d[b].pop, 0.5f * d[b].frac);
  return n;
}

// Builds and stores the rows of the individuals codeat(0), ..., codeat(count - 1), in that
// order; each parent's row must be final before its offspring's.
template <class Codeat>
void buildrows(typeindividuals& individuals, std::int32_t nindiv, std::size_t count, Codeat codeat) {
  for (std::size_t k = 0; k < count; ++k) {
    if (k + aheadlocation < count) prefetchlocations(individuals, nindiv, codeat(k + aheadlocation));
    if (k + aheadrow < count) prefetchrows(individuals, nindiv, codeat(k + aheadrow));
    std::int32_t i = codeat(k);
    qentry unknownsire{}, unknowndam{};
    std::span<const qentry> s = parentrow(individuals, nindiv, individuals.sire[i], unknownsire);
    std::span<const qentry> d = parentrow(individuals, nindiv, individuals.dam[i], unknowndam);
    qentry* row = qrowroom(individuals, s.size() + d.size());
    commitqrow(individuals, i, mergehalves(s, d, row));
  }
}

}  // namespace

// Reads sire, dam and generation of individuals 1..nindiv and stores their Q rows (each
// once). Writes the highest parent code and the number of base populations it implies to
// standard output. Memory that cannot be had is an input/output failure.
void makeqmatrix(typeindividuals& individuals, std::int32_t nindiv) {
  // The number of base populations the highest code implies is taken in 32-bit arithmetic
  // that wraps around: with no individuals it stays the smallest 32-bit integer.
  std::int32_t highestcode = std::numeric_limits<std::int32_t>::min();
  for (std::int32_t i = 1; i <= nindiv; ++i)
    highestcode = std::max({highestcode, individuals.sire[i], individuals.dam[i]});
  io::writefreespaced(io::unit_screen, {" MakeQmatrix: highest base population ID       : ", highestcode});
  const std::int32_t npopimplied =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(highestcode) - static_cast<std::uint32_t>(nindiv));
  io::writefreespaced(io::unit_screen, {"MakeQmatrix: number of base populations    : ", npopimplied});

  if (parentsprecede(individuals, nindiv)) {
    buildrows(individuals, nindiv, static_cast<std::size_t>(nindiv),
              [](std::size_t k) { return static_cast<std::int32_t>(k + 1); });
    return;
  }
  generationorder order = bygeneration(individuals, nindiv);
  auto buildgeneration = [&](std::int32_t g) {
    std::span<const std::int32_t> codes = generationcodes(order, g);
    buildrows(individuals, nindiv, codes.size(), [codes](std::size_t k) { return codes[k]; });
  };
  for (std::int32_t g = 1; g <= order.maxgen; ++g) buildgeneration(g);
  buildgeneration(0);
}

}  // namespace tvx
