// Run records and the table of individuals; see records.h.
#include "driver/records.h"

#include <algorithm>
#include <new>

#include "driver/stops.h"

namespace tvx {

typeindividuals individuals;
typefile pedigreefile;
typefile genofile;
typefile datfile;

float ggcovvalue(const typeindividuals& ind, std::int64_t i, std::int32_t k) {
  for (const qentry& e : ggcovrow(ind, i))
    if (e.pop == k) return e.frac;
  return 0.0f;
}

namespace {

// Capacities of the Q-row blocks, in entries: the first block is small so that a small
// pedigree takes little memory; each further block doubles the last, up to 16 MB.
constexpr std::size_t qfirstblock = std::size_t{1} << 12;
constexpr std::size_t qlargestblock = std::size_t{1} << 21;

// A block with room for at least need more entries: the last block when it has room,
// else a new one. Returns its index.
std::size_t qblockwithroom(typeqmatrix& q, std::size_t need) {
  if (!q.blocks.empty()) {
    const qblock& last = q.blocks.back();
    if (last.capacity() - last.size() >= need) return q.blocks.size() - 1;
  }
  std::size_t cap = q.blocks.empty() ? qfirstblock
                                     : std::min(q.blocks.back().capacity() * 2, qlargestblock);
  cap = std::max(cap, need);
  q.blocks.emplace_back();
  q.blocks.back().reserve(cap);
  return q.blocks.size() - 1;
}

}  // namespace

void qappendrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row) {
  typeqmatrix& q = ind.ggcov;
  std::size_t nonzero = 0;
  for (const qentry& e : row)
    if (e.frac != 0.0f) ++nonzero;
  std::int64_t loc = 0;
  if (nonzero > 0) {
    try {
      std::size_t b = qblockwithroom(q, nonzero);
      qblock& block = q.blocks[b];
      loc = static_cast<std::int64_t>(b) << 32 | static_cast<std::int64_t>(block.size());
      for (const qentry& e : row)
        if (e.frac != 0.0f) block.push_back(e);  // within the reserved capacity: never moves
    } catch (const std::bad_alloc&) {
      outofmemory("the Q matrix");
    }
  }
  q.rowstart[static_cast<std::size_t>(i)] = loc;
  q.rowlen[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(nonzero);
}

void initialiseindividuals(const typefile& pedigreefile, std::int32_t nefftr, std::int32_t nbasepop) {
  typeindividuals& ind = individuals;
  ind = typeindividuals{};
  ind.n = pedigreefile.nrec > 0 ? pedigreefile.nrec : 0;
  ind.nefftr = nefftr > 0 ? nefftr : 0;
  ind.npop = nbasepop > 0 ? nbasepop : 0;
  std::size_t rows = static_cast<std::size_t>(ind.n) + 1;
  try {
    ind.sire.assign(rows, 0);
    ind.dam.assign(rows, 0);
    ind.generation.assign(rows, 0);
    ind.genotyped.assign(rows, 0);
    ind.effecttrait.assign(rows * static_cast<std::size_t>(ind.nefftr), 0);
    ind.genomicref.assign(rows * static_cast<std::size_t>(ind.nefftr), 0);
    ind.genomicbase.assign(rows, 0.0f);
    ind.ggcov.rowstart.assign(rows, 0);
    ind.ggcov.rowlen.assign(rows, 0);
    ind.orig.assign(rows, 0);
  } catch (const std::bad_alloc&) {
    outofmemory("the table of individuals");
  }
}

}  // namespace tvx
