// The search behind the own-ancestor stop: a loop of known parents (an individual that is
// its own ancestor), or, in a pedigree without one, the individual at the end of its
// longest line of descent.
//
// Internal codes run 1..nindiv; a parent code outside 1..nindiv is no known parent. The
// search walks the parent links depth first with a stack of its own, so a line of descent
// as long as the pedigree needs no recursion; time and memory grow with nindiv.
#pragma once

#include <cstdint>
#include <vector>

#include "records/records.h"

namespace tvx {

struct ancestrysearch {
  // Internal codes of one loop in descent order: each is a known parent of the next, and
  // the last a known parent of the first. Starts at the member with the lowest code. Empty
  // when the pedigree holds no loop.
  std::vector<std::int32_t> loop;
  // Without a loop: the lowest code among the individuals with the longest line of descent
  // (the highest generation number), and that number. Both 0 when a loop was found.
  std::int32_t deepest = 0;
  std::int32_t deepestgeneration = 0;
};

// Searches the known parents of individuals 1..nindiv for a loop; reads sire and dam only.
// Memory that cannot be had is the memory failure.
ancestrysearch searchancestry(const typeindividuals& individuals, std::int32_t nindiv);

}  // namespace tvx
