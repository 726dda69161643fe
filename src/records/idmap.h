// Map from a positive 32-bit ID to a 32-bit code (0: no code).
//
// IDs may be sparse (up to 2^31 - 1 on a few records), so the map keeps a dense array only
// when the largest ID is compact relative to the number of IDs expected, and an
// open-addressing hash table otherwise. Looking up an ID outside 1..maxkey, or one never
// set, gives 0.
#pragma once

#include <cstdint>
#include <vector>

namespace tvx {

struct typeidmap {
  std::int64_t maxkey = 0;             // keys run 1..maxkey
  bool dense = true;                   // which storage is in use
  std::vector<std::int32_t> values;    // dense: values[key]; hash: value per slot
  std::vector<std::int32_t> keys;      // hash only: key per slot, 0 for an empty slot
  std::int64_t nset = 0;               // number of keys with a nonzero value (hash only)
};

// Sizes map for keys 1..maxkey, about expected of which will be set; every value 0.
void idmapinit(typeidmap& map, std::int64_t maxkey, std::int64_t expected);

// The value at key in a map that keeps a hash table; see idmapget.
std::int32_t idmaphashget(const typeidmap& map, std::int64_t key);

// The value at key; 0 for a key outside 1..maxkey or never set.
inline std::int32_t idmapget(const typeidmap& map, std::int64_t key) {
  if (key < 1 || key > map.maxkey) return 0;
  if (map.dense) return map.values[static_cast<std::size_t>(key)];
  return idmaphashget(map, key);
}

// Sets the value at key (1..maxkey; other keys are an internal error).
void idmapset(typeidmap& map, std::int64_t key, std::int32_t value);

}  // namespace tvx
