// Shared helpers of the pedigree analysis; see pedigree.h.
#include "analysis/pedigree.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/stops.h"

namespace tvx {

namespace {

// Individuals worth a thread of their own in a plain pass over the table.
constexpr std::size_t perthread = std::size_t{1} << 15;

}  // namespace

std::size_t piecesize(const workteam& team, std::size_t items, std::size_t least) {
  return std::max(least, items / (4 * static_cast<std::size_t>(team.size)));
}

bool parentcodesvalid(const typeindividuals& individuals, std::int32_t nindiv) {
  if (nindiv < 0 || nindiv > individuals.n) return false;
  const std::int64_t highest = std::int64_t{nindiv} + individuals.npop;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    for (std::int32_t code : {individuals.sire[i], individuals.dam[i]})
      if (code < 0 || code > highest) return false;
  }
  return true;
}

bool parentsprecede(const typeindividuals& individuals, std::int32_t nindiv, workteam& team) {
  const std::int32_t* sire = individuals.sire.data();
  const std::int32_t* dam = individuals.dam.data();
  std::atomic<bool> precede{true};
  foreachindividualpiece(team, nindiv, perthread, [&](std::int32_t first, std::int32_t last) {
    bool ok = true;
    for (std::int32_t i = first; i <= last; ++i) {
      for (std::int32_t code : {sire[i], dam[i]})
        if (!isunknownparent(code, nindiv) && code >= i) ok = false;
    }
    if (!ok) precede.store(false, std::memory_order_relaxed);
  });
  return precede.load();
}

namespace {

// Parts a bucketing of nindiv individuals into nbuckets buckets is split into: one per
// thread on a large table with few buckets (the usual generation numbers), else one.
std::int64_t bucketparts(std::int32_t nindiv, std::size_t nbuckets, const workteam& team) {
  constexpr std::size_t mostbuckets = 1 << 12;
  if (nbuckets > mostbuckets) return 1;
  return std::clamp<std::int64_t>(nindiv / static_cast<std::int64_t>(perthread), 1, team.size);
}

}  // namespace

generationorder bygeneration(const typeindividuals& individuals, std::int32_t nindiv, workteam& team) {
  generationorder order;
  const std::int32_t* generation = individuals.generation.data();
  auto bucketof = [&](std::int32_t i) {
    std::int32_t g = generation[i];
    return g >= 1 && g <= nindiv ? g : 0;
  };
  std::atomic<std::int32_t> maxgen{0};
  foreachindividualpiece(team, nindiv, perthread, [&](std::int32_t first, std::int32_t last) {
    std::int32_t most = 0;
    for (std::int32_t i = first; i <= last; ++i) most = std::max(most, bucketof(i));
    for (std::int32_t held = maxgen.load(std::memory_order_relaxed);
         most > held && !maxgen.compare_exchange_weak(held, most, std::memory_order_relaxed);) {
    }
  });
  order.maxgen = maxgen.load();

  // A counting sort in parts, each a run of codes: part p counts its codes per bucket, then
  // places them after those of the parts before it in every bucket, so that each bucket
  // holds its codes in increasing order.
  const std::size_t nbuckets = static_cast<std::size_t>(order.maxgen) + 1;
  const std::int64_t nparts = bucketparts(nindiv, nbuckets, team);
  auto partfirst = [&](std::int64_t p) { return static_cast<std::int32_t>(1 + std::int64_t{nindiv} * p / nparts); };
  std::vector<std::int64_t> next;  // part p, bucket b at p * nbuckets + b
  try {
    next.assign(static_cast<std::size_t>(nparts) * nbuckets, 0);
    order.start.assign(nbuckets + 1, 0);
    order.codes.reset(new std::int32_t[static_cast<std::size_t>(std::max(nindiv, 0))]);  // every place is written below
  } catch (const std::bad_alloc&) {
    outofmemory("the generation order");
  }
  std::int64_t* place = next.data();
  std::int32_t* codes = order.codes.get();
  forpieces(team, team.size, static_cast<std::size_t>(nparts), 1, [&](std::size_t p, std::size_t, int) {
    std::int64_t* counts = place + p * nbuckets;
    for (std::int32_t i = partfirst(p); i < partfirst(p + 1); ++i) ++counts[bucketof(i)];
  });
  std::int64_t at = 0;
  for (std::size_t b = 0; b < nbuckets; ++b) {
    order.start[b] = at;
    for (std::int64_t p = 0; p < nparts; ++p) {
      std::int64_t& slot = place[static_cast<std::size_t>(p) * nbuckets + b];
      const std::int64_t n = slot;
      slot = at;
      at += n;
    }
  }
  order.start[nbuckets] = at;
  forpieces(team, team.size, static_cast<std::size_t>(nparts), 1, [&](std::size_t p, std::size_t, int) {
    std::int64_t* slot = place + p * nbuckets;
    for (std::int32_t i = partfirst(p); i < partfirst(p + 1); ++i) codes[slot[bucketof(i)]++] = i;
  });
  return order;
}

std::span<const std::int32_t> generationcodes(const generationorder& order, std::int32_t g) {
  if (g < 0 || g > order.maxgen) return {};
  std::size_t b = static_cast<std::size_t>(g);
  return {order.codes.get() + order.start[b],
          static_cast<std::size_t>(order.start[b + 1] - order.start[b])};
}

}  // namespace tvx
