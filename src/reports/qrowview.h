// How the auto-similarity analyses read a Q row: entry by entry through qrowview, so that the
// way the Q matrix stores its rows is known to them here only (a change of the row storage
// is an edit of this file). Entries k = 0..size()-1 of a row are its nonzero fractions in
// base-population order, as the pedigree analysis stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "records/records.h"

namespace tvx {

// One individual's Q row, read only.
struct qrowview {
  std::span<const qentry> entries;

  std::size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  // Base population (1..npop in a sound row) and fraction of entry k.
  std::int32_t pop(std::size_t k) const { return entries[k].pop; }
  float frac(std::size_t k) const { return entries[k].frac; }
};

// The Q row of individual i (1..n of the table).
inline qrowview viewqrow(const typeindividuals& ind, std::int64_t i) { return {qrow(ind, i)}; }

}  // namespace tvx
