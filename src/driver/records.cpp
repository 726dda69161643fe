// Run records and the table of individuals; see records.h.
#include "driver/records.h"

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

void qappendrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row) {
  typeqmatrix& q = ind.ggcov;
  std::size_t start = q.entries.size();
  try {
    for (const qentry& e : row)
      if (e.frac != 0.0f) q.entries.push_back(e);
  } catch (const std::bad_alloc&) {
    outofmemory("the Q matrix");
  }
  q.rowstart[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(start);
  q.rowlen[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(q.entries.size() - start);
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
