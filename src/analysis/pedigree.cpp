// Shared helpers of the pedigree analysis; see pedigree.h.
#include "analysis/pedigree.h"

#include <new>

#include "platform/stops.h"

namespace tvx {

bool parentcodesvalid(const typeindividuals& individuals, std::int32_t nindiv) {
  if (nindiv < 0 || nindiv > individuals.n) return false;
  const std::int64_t highest = std::int64_t{nindiv} + individuals.npop;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    for (std::int32_t code : {individuals.sire[i], individuals.dam[i]})
      if (code < 0 || code > highest) return false;
  }
  return true;
}

bool parentsprecede(const typeindividuals& individuals, std::int32_t nindiv) {
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    for (std::int32_t code : {individuals.sire[i], individuals.dam[i]})
      if (!isunknownparent(code, nindiv) && code >= i) return false;
  }
  return true;
}

generationorder bygeneration(const typeindividuals& individuals, std::int32_t nindiv) {
  generationorder order;
  // Read through a pointer: the counting loop grows start, and the compiler would otherwise
  // fetch the table's address again after every growth.
  const std::int32_t* generation = &individuals.generation[0];
  auto bucketof = [&](std::int32_t i) {
    std::int32_t g = generation[i];
    return g >= 1 && g <= nindiv ? g : 0;
  };
  try {
    // Count per bucket (counts sit one place up, so that the prefix sum gives the starts).
    std::vector<std::int64_t>& start = order.start;
    start.assign(2, 0);
    for (std::int32_t i = 1; i <= nindiv; ++i) {
      std::int32_t b = bucketof(i);
      if (b > order.maxgen) {
        order.maxgen = b;
        start.resize(static_cast<std::size_t>(b) + 2, 0);
      }
      ++start[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    order.codes.resize(static_cast<std::size_t>(nindiv));
    std::vector<std::int64_t> next(start.begin(), start.end() - 1);
    for (std::int32_t i = 1; i <= nindiv; ++i)
      order.codes[static_cast<std::size_t>(next[static_cast<std::size_t>(bucketof(i))]++)] = i;
  } catch (const std::bad_alloc&) {
    outofmemory("the generation order");
  }
  return order;
}

std::span<const std::int32_t> generationcodes(const generationorder& order, std::int32_t g) {
  if (g < 0 || g > order.maxgen) return {};
  std::size_t b = static_cast<std::size_t>(g);
  return {order.codes.data() + order.start[b],
          static_cast<std::size_t>(order.start[b + 1] - order.start[b])};
}

}  // namespace tvx
