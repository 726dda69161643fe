// Presence flags as bit masks, for the sums that add one term to every effect-trait code an
// individual is flagged for (the auto-similarity and equivalent-numbers analyses) without a
// branch per code: the term's 64-bit pattern masked by all bits (a flagged code) is the term
// itself, the product with the flag 1.0 being exact; masked by none (the other codes) it is
// +0.0, which leaves a sum unchanged, since every sum starts at +0.0 and so never becomes
// -0.0 (a sum is -0.0 only when both addends are).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/records.h"

namespace tvx {

// Ends the run: individual i has a presence flag other than 0 or 1 (an internal error).
[[noreturn]] void badpresenceflag(std::int64_t i);

// Sets mask[0..n-1] from the presence flags of codes first..first+n-1 of individual i (all
// bits for a flagged code, none otherwise); returns the flags or-ed together.
inline unsigned setpresencemasks(const typeindividuals& ind, std::int64_t i, std::int32_t first,
                                 std::int32_t n, std::uint64_t* mask) {
  const std::uint8_t* flags = &ind.effecttrait[etindex(ind, i, first)];
  const std::size_t ncodes = static_cast<std::size_t>(n);
  unsigned seen = 0;
  for (std::size_t c = 0; c < ncodes; ++c) {
    mask[c] = std::uint64_t{0} - (flags[c] != 0);
    seen |= flags[c];
  }
  return seen;
}

// Sets mask[0..n-1] as setpresencemasks does; returns whether any of the codes is flagged. A
// flag other than 0 or 1 is an internal error.
inline bool presencemasks(const typeindividuals& ind, std::int64_t i, std::int32_t first,
                          std::int32_t n, std::uint64_t* mask) {
  const unsigned seen = setpresencemasks(ind, i, first, n, mask);
  if (seen > 1) [[unlikely]]
    badpresenceflag(i);
  return seen != 0;
}

// presencemasks without the check of the flags, for a caller that checks them itself.
inline bool checkedpresencemasks(const typeindividuals& ind, std::int64_t i, std::int32_t first,
                                 std::int32_t n, std::uint64_t* mask) {
  return setpresencemasks(ind, i, first, n, mask) != 0;
}

// The term with the 64-bit pattern term where mask has all bits, +0.0 where it has none.
inline double maskedterm(std::uint64_t term, std::uint64_t mask) {
  return std::bit_cast<double>(term & mask);
}

// Calls add(width) with the number of codes known to the compiler for 1 to 8 codes (as a
// std::integral_constant<int, width>), so that the loop over the codes is unrolled, and as a
// plain int for any other number. Always inlined, so that each caller compiles add for its
// own target (the auto-similarity pair loop has a version for wider vector instructions).
template <class Add>
[[gnu::always_inline]] inline void withfixedwidth(std::int64_t width, Add add) {
  switch (width) {
    case 1: add(std::integral_constant<int, 1>{}); break;
    case 2: add(std::integral_constant<int, 2>{}); break;
    case 3: add(std::integral_constant<int, 3>{}); break;
    case 4: add(std::integral_constant<int, 4>{}); break;
    case 5: add(std::integral_constant<int, 5>{}); break;
    case 6: add(std::integral_constant<int, 6>{}); break;
    case 7: add(std::integral_constant<int, 7>{}); break;
    case 8: add(std::integral_constant<int, 8>{}); break;
    default: add(static_cast<int>(width)); break;
  }
}

}  // namespace tvx
