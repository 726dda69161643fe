// The search for a loop of known parents; see ancestryloop.h.
#include "analysis/ancestryloop.h"

#include <algorithm>
#include <new>

#include "platform/stops.h"

namespace tvx {

namespace {

// One individual on the walk: its code and which parent link comes next (0 sire, 1 dam,
// 2 none: its parents are done).
struct step {
  std::int32_t code;
  std::int32_t next;
};

constexpr std::int32_t onwalk = -1;  // mark of an individual on the current walk

}  // namespace

ancestrysearch searchancestry(const typeindividuals& individuals, std::int32_t nindiv) {
  const auto& sire = individuals.sire;
  const auto& dam = individuals.dam;
  ancestrysearch found;

  // mark[i]: 0 not reached yet, onwalk while i is on the walk, else its generation number
  // (1 without known parents, else one more than its highest known parent).
  table1<std::int32_t> mark;
  std::vector<step> walk;
  auto nomemory = [] { outofmemory("the search for an individual that is its own ancestor"); };
  try {
    allocate1(mark, nindiv, 0);
  } catch (const std::bad_alloc&) {
    nomemory();
  }
  auto known = [nindiv](std::int32_t p) { return p >= 1 && p <= nindiv; };
  auto enter = [&](std::int32_t i) {
    mark[i] = onwalk;
    try {
      walk.push_back({i, 0});
    } catch (const std::bad_alloc&) {
      nomemory();
    }
  };

  for (std::int32_t root = 1; root <= nindiv; ++root) {
    if (mark[root] != 0) continue;
    enter(root);
    while (!walk.empty()) {
      step& top = walk.back();
      const std::int32_t i = top.code;
      if (top.next < 2) {
        const std::int32_t p = top.next == 0 ? sire[i] : dam[i];
        ++top.next;
        if (!known(p)) continue;
        if (mark[p] == onwalk) {
          // p is a parent of i and i descends from p along the walk: the walk from p to
          // i, read backwards, is the loop in descent order.
          std::size_t k = walk.size() - 1;
          while (walk[k].code != p) --k;
          found.loop.push_back(p);
          for (std::size_t m = walk.size() - 1; m > k; --m) found.loop.push_back(walk[m].code);
          std::rotate(found.loop.begin(), std::min_element(found.loop.begin(), found.loop.end()), found.loop.end());
          return found;
        }
        if (mark[p] == 0) enter(p);
        continue;
      }
      std::int32_t generation = 1;
      for (std::int32_t p : {sire[i], dam[i]})
        if (known(p)) generation = std::max(generation, mark[p] + 1);
      mark[i] = generation;
      if (generation > found.deepestgeneration || (generation == found.deepestgeneration && i < found.deepest)) {
        found.deepestgeneration = generation;
        found.deepest = i;
      }
      walk.pop_back();
    }
  }
  return found;
}

}  // namespace tvx
