// ID-to-code map; see idmap.h.
#include "records/idmap.h"

#include <new>
#include <string>

#include "platform/stops.h"

namespace tvx {

namespace {

// A dense array is used while it costs at most this many slots per expected key
// (or is small anyway).
constexpr std::int64_t densefactor = 8;
constexpr std::int64_t densealways = 1 << 20;

// Multiplies by a fixed odd 64-bit constant and folds the high bits down, so the low bits that the
// mask keeps depend on every bit of the key.
std::uint64_t hashkey(std::int64_t key) {
  std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// Moves every occupied slot into a table of nslots slots by inserting again through idmapset,
// which recounts nset; slots holding key 0 are empty and are dropped.
void rehash(typeidmap& map, std::size_t nslots) {
  std::vector<std::int32_t> oldkeys;
  std::vector<std::int32_t> oldvalues;
  oldkeys.swap(map.keys);
  oldvalues.swap(map.values);
  map.keys.assign(nslots, 0);
  map.values.assign(nslots, 0);
  map.nset = 0;
  for (std::size_t s = 0; s < oldkeys.size(); ++s)
    if (oldkeys[s] != 0) idmapset(map, oldkeys[s], oldvalues[s]);
}

}  // namespace

void idmapinit(typeidmap& map, std::int64_t maxkey, std::int64_t expected) {
  map = typeidmap{};
  map.maxkey = maxkey > 0 ? maxkey : 0;
  try {
    // For example, maxkey 10,000,000 with 2,000,000 expected gives 16,000,000 ≥ maxkey, so dense;
    // with 1,000,000 expected, 8,000,000 < maxkey, so hash.
    if (map.maxkey <= densealways || map.maxkey <= densefactor * (expected > 0 ? expected : 0)) {
      map.dense = true;
      map.values.assign(static_cast<std::size_t>(map.maxkey) + 1, 0);
    } else {
      map.dense = false;
      std::size_t nslots = 16;
      while (static_cast<std::int64_t>(nslots) < 2 * expected) nslots *= 2;
      map.keys.assign(nslots, 0);
      map.values.assign(nslots, 0);
    }
  } catch (const std::bad_alloc&) {
    outofmemory("a map of IDs");
  }
}

std::int32_t idmaphashget(const typeidmap& map, std::int64_t key) {
  std::size_t mask = map.keys.size() - 1;
  // Linear probing ends because the table is never full; reaching an empty slot means the key was
  // never set.
  for (std::size_t s = hashkey(key) & mask;; s = (s + 1) & mask) {
    if (map.keys[s] == key) return map.values[s];
    if (map.keys[s] == 0) return 0;
  }
}

void idmapset(typeidmap& map, std::int64_t key, std::int32_t value) {
  if (key < 1 || key > map.maxkey)
    internalerror("ID " + std::to_string(key) + " outside the map of 1.." +
                  std::to_string(map.maxkey));
  if (map.dense) {
    map.values[static_cast<std::size_t>(key)] = value;
    return;
  }
  // Keeps the table at most half full: 16 slots hold 8 keys, and the 9th doubles them to 32.
  if (2 * (map.nset + 1) > static_cast<std::int64_t>(map.keys.size())) {
    try {
      rehash(map, map.keys.size() * 2);
    } catch (const std::bad_alloc&) {
      outofmemory("a map of IDs");
    }
  }
  std::size_t mask = map.keys.size() - 1;
  for (std::size_t s = hashkey(key) & mask;; s = (s + 1) & mask) {
    if (map.keys[s] == key) {
      map.values[s] = value;
      return;
    }
    if (map.keys[s] == 0) {
      map.keys[s] = static_cast<std::int32_t>(key);
      map.values[s] = value;
      ++map.nset;
      return;
    }
  }
}

}  // namespace tvx
