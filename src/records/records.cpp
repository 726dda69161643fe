// Run records and the table of individuals; see records.h.
#include "records/records.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

std::string codedlabel(std::int32_t fileid) { return fixtext(inttext(fileid, 12), basepoplabelwidth); }

float qfraction(const typeindividuals& ind, std::int64_t i, std::int32_t k) {
  for (const qentry& e : qrow(ind, i))
    if (e.pop == k) return e.frac;
  return 0.0f;
}

namespace {

// Capacities of the Q-row blocks, in entries: the first block is small so that a small
// pedigree takes little memory; each further block doubles the last, up to 16 MB.
constexpr std::size_t qfirstblock = std::size_t{1} << 12;
constexpr std::size_t qlargestblock = std::size_t{1} << 21;

// A block with room for at least need more entries: the last block when it has room,
// else a new one, which becomes the last.
void qblockwithroom(typeqmatrix& q, std::size_t need) {
  if (!q.blocks.empty() && q.blocks.back().capacity - q.blocks.back().used >= need) return;
  std::size_t cap = q.blocks.empty() ? qfirstblock : std::min(q.blocks.back().capacity * 2, qlargestblock);
  cap = std::max(cap, need);
  qblock block;
  block.entries.reset(new qentry[cap]);  // left uncleared: every entry is written before it is read
  block.capacity = cap;
  q.blocks.push_back(std::move(block));
}

}  // namespace

qentry* qrowroom(typeindividuals& ind, std::size_t maxlen) {
  typeqmatrix& q = ind.qmatrix;
  if (maxlen == 0) return nullptr;
  try {
    qblockwithroom(q, maxlen);
  } catch (const std::bad_alloc&) {
    outofmemory("the Q matrix");
  }
  qblock& last = q.blocks.back();
  return last.entries.get() + last.used;
}

void storeqrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row) {
  qentry* room = qrowroom(ind, row.size());
  std::size_t len = 0;
  for (const qentry& e : row)
    if (e.frac != 0.0f) room[len++] = e;
  commitqrow(ind, i, len);
}

typeindividuals newindividuals(std::int32_t nindiv, std::int32_t nefftr, std::int32_t npop) {
  typeindividuals ind;
  ind.n = nindiv > 0 ? nindiv : 0;
  ind.nefftr = nefftr > 0 ? nefftr : 0;
  ind.npop = npop > 0 ? npop : 0;
  std::size_t rows = static_cast<std::size_t>(ind.n) + 1;
  try {
    allocate1(ind.sire, ind.n, 0);
    allocate1(ind.dam, ind.n, 0);
    allocate1(ind.generation, ind.n, 0);
    allocate1(ind.genotyped, ind.n, std::uint8_t{0});
    ind.effecttrait.assign(rows * static_cast<std::size_t>(ind.nefftr), 0);
    ind.genomicref.assign(rows * static_cast<std::size_t>(ind.nefftr), 0);
    allocate1(ind.genomicbase, ind.n, 0.0f);
    allocate1(ind.qmatrix.rows, ind.n, qrowloc{});
    allocate1(ind.orig, ind.n, 0);
  } catch (const std::bad_alloc&) {
    outofmemory("the table of individuals");
  }
  return ind;
}

}  // namespace tvx
