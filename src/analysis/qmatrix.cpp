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
// Rows are built generation by generation (generation 1 in internal-code order, then 2, and
// so on), so every parent's row is final before its offspring's, also when a parent stands
// after its offspring in the table (valid in yostra mode). Individuals without a generation
// number come last, in code order; a complete run never has any (they stop the run first).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/pedigree.h"
#include "driver/channels.h"
#include "driver/stops.h"

namespace tvx {

namespace {

// The entries a parent passes on: a known parent's row, or for an unknown parent the single
// entry 1.0 of its base population (half of it is 0.5, the dense value).
std::span<const qentry> parentrow(const typeindividuals& individuals, std::int32_t nindiv,
                                  std::int32_t code, qentry& unknown) {
  if (!isunknownparent(code, nindiv)) return ggcovrow(individuals, code);
  unknown = {code - nindiv, 1.0f};
  return {&unknown, 1};
}

// The parents' rows lie anywhere in memory. The loop over the individuals asks for the
// parents' row locations aheadlocation individuals ahead and for the rows themselves
// aheadrow ahead, so that these loads overlap instead of waiting one after the other.
constexpr std::size_t aheadlocation = 24;
constexpr std::size_t aheadrow = 8;

void prefetchlocations(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t i) {
  for (std::int32_t p : {individuals.sire[i], individuals.dam[i]}) {
    if (isunknownparent(p, nindiv)) continue;
    __builtin_prefetch(&individuals.ggcov.rowstart[p]);
    __builtin_prefetch(&individuals.ggcov.rowlen[p]);
  }
}

void prefetchrows(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t i) {
  for (std::int32_t p : {individuals.sire[i], individuals.dam[i]}) {
    if (isunknownparent(p, nindiv)) continue;
    std::span<const qentry> row = ggcovrow(individuals, p);
    if (row.empty()) continue;
    __builtin_prefetch(row.data());
    if (row.size() > 8) __builtin_prefetch(row.data() + 8);  // the row's next cache line
  }
}

// Merges the halves of the sire's entries s and the dam's entries d into row, in
// base-population order; returns the number of entries written. row has room for
// s.size() + d.size() entries. Fractions that come out 0.0 are kept here and dropped when
// the row is stored.
std::size_t mergehalves(std::span<const qentry> s, std::span<const qentry> d, qentry* row) {
  std::size_t a = 0, b = 0, n = 0;
  while (a < s.size() && b < d.size()) {
    if (s[a].pop < d[b].pop) {
      row[n++] = {s[a].pop, 0.5f * s[a].frac};
      ++a;
    } else if (d[b].pop < s[a].pop) {
      row[n++] = {d[b].pop, 0.5f * d[b].frac};
      ++b;
    } else {
      float half = 0.5f * s[a].frac;
      row[n++] = {s[a].pop, half + 0.5f * d[b].frac};
      ++a;
      ++b;
    }
  }
  for (; a < s.size(); ++a) row[n++] = {s[a].pop, 0.5f * s[a].frac};
  for (; b < d.size(); ++b) row[n++] = {d[b].pop, 0.5f * d[b].frac};
  return n;
}

}  // namespace

// Reads sire, dam and generation of individuals 1..nindiv and stores their Q rows (each
// once). Writes the highest parent code and the number of base populations it implies to
// standard output. Memory that cannot be had is an input/output failure.
void makeqmatrix(typeindividuals& individuals, std::int32_t nindiv) {
  std::int32_t maxgg = std::numeric_limits<std::int32_t>::min();
  for (std::int32_t i = 1; i <= nindiv; ++i)
    maxgg = std::max({maxgg, individuals.sire[i], individuals.dam[i]});
  io::writefreespaced(io::unit_screen, {" MakeQmatrix: highest base population ID       : ", maxgg});
  std::int32_t ngg = static_cast<std::int32_t>(static_cast<std::uint32_t>(maxgg) -
                                               static_cast<std::uint32_t>(nindiv));
  io::writefreespaced(io::unit_screen, {"MakeQmatrix: number of base populations    : ", ngg});

  generationorder order = bygeneration(individuals, nindiv);
  std::vector<qentry> row;
  auto buildrows = [&](std::span<const std::int32_t> codes) {
    const std::size_t ncodes = codes.size();
    for (std::size_t k = 0; k < ncodes; ++k) {
      if (k + aheadlocation < ncodes) prefetchlocations(individuals, nindiv, codes[k + aheadlocation]);
      if (k + aheadrow < ncodes) prefetchrows(individuals, nindiv, codes[k + aheadrow]);
      std::int32_t i = codes[k];
      qentry unknownsire{}, unknowndam{};
      std::span<const qentry> s = parentrow(individuals, nindiv, individuals.sire[i], unknownsire);
      std::span<const qentry> d = parentrow(individuals, nindiv, individuals.dam[i], unknowndam);
      if (row.size() < s.size() + d.size()) {
        try {
          row.resize(s.size() + d.size());
        } catch (const std::bad_alloc&) {
          outofmemory("the Q matrix");
        }
      }
      std::size_t n = mergehalves(s, d, row.data());
      qappendrow(individuals, i, {row.data(), n});
    }
  };
  for (std::int32_t g = 1; g <= order.maxgen; ++g) buildrows(generationcodes(order, g));
  buildrows(generationcodes(order, 0));
}

}  // namespace tvx
