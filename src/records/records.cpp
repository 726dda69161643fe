// Run records and the table of individuals; see records.h.
#include "records/records.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

// Capacities of the Q-row blocks, in words: block k has 2^(14 + k) words, at most 2^24
// (64 MB), so that a small pedigree takes little memory and a national one few blocks.
constexpr std::uint64_t qfirstblockwords = std::uint64_t{1} << 14;
constexpr std::uint32_t qlastdoubling = 10;

std::uint64_t qblockwords(std::uint32_t k) { return qfirstblockwords << std::min(k, qlastdoubling); }

// The words of a slice: enough that writers seldom wait for one another, few beside a block.
constexpr std::uint64_t qslicewords = std::uint64_t{1} << 16;

}  // namespace

void newqblock(typeqmatrix& q, qrowwriter& w, std::uint64_t words) {
  qblocks& blocks = *q.blocks;
  const std::lock_guard<std::mutex> hold(blocks.cutting);
  std::uint32_t count = blocks.count.load(std::memory_order_relaxed);
  if (count == 0 || blocks.size - blocks.cut < words) {
    // The last block's rest is too small: a new block (the rest stays unused).
    const std::uint64_t capacity = std::max(qblockwords(count), words);
    // The location holds the word where a row starts in 32 bits.
    if (count >= maxqblocks || capacity > std::uint64_t{0xffffffff}) outofmemory("the Q matrix");
    try {
      blocks.slot[count].reset(new std::byte[capacity * 4]);  // left uncleared: every word read is written first
    } catch (const std::bad_alloc&) {
      outofmemory("the Q matrix");
    }
    blocks.count.store(++count, std::memory_order_relaxed);
    blocks.cut = 0;
    blocks.size = capacity;
  }
  const std::uint32_t last = count - 1;
  const std::uint64_t take = std::min(std::max(words, qslicewords), blocks.size - blocks.cut);
  if (w.capacity != 0 && w.block == last && w.capacity == blocks.cut)
    w.capacity += take;
  else
    w = {last, blocks.cut, blocks.cut + take};
  blocks.cut += take;
}

void storeqrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row) {
  std::vector<std::uint32_t> pops;
  std::vector<float> fracs;
  for (const qentry& e : row) {
    if (e.frac == 0.0f) continue;
    if (!ind.qmatrix.wide && (e.pop < 0 || e.pop > 0xffff))
      internalerror("Q row entry of base population " + std::to_string(e.pop) + " beyond the stored width");
    pops.push_back(static_cast<std::uint32_t>(e.pop));
    fracs.push_back(e.frac);
  }
  if (ind.qmatrix.wide) {
    putqrow(ind, ind.qmatrix.tail, i, pops.data(), fracs.data(), pops.size());
  } else {
    std::vector<std::uint16_t> narrow(pops.begin(), pops.end());
    putqrow(ind, ind.qmatrix.tail, i, narrow.data(), fracs.data(), narrow.size());
  }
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
    allocate1(ind.qmatrix.rows, ind.n, std::uint64_t{0});
    ind.qmatrix.wide = ind.npop >= 0x10000;
    ind.qmatrix.blocks = std::make_unique<qblocks>();
    ind.qmatrix.blocks->slot = std::make_unique<std::unique_ptr<std::byte[]>[]>(maxqblocks);
    allocate1(ind.orig, ind.n, 0);
  } catch (const std::bad_alloc&) {
    outofmemory("the table of individuals");
  }
  return ind;
}

}  // namespace tvx
