// IDs, parent codes and counts of the input files that are integers but do not fit 32
// bits. The readers report such a value as out of range, naming the range it must lie in,
// rather than as unreadable: it is a number in the right place, only too large.
#pragma once

#include <string_view>

namespace tvx {

// The ranges the messages name.
inline constexpr std::string_view idrange = "1 to 2147483647";               // an animal ID
inline constexpr std::string_view grouprange = "-2147483647 to 2147483647";  // a default-mode parent code
inline constexpr std::string_view countrange = "0 to 2147483647";             // the number of IDs of a genotype file
inline constexpr std::string_view int32range = "-2147483648 to 2147483647";  // any other 32-bit integer

// True when value is an integer written as an optional sign and digits (leading zeros
// allowed) whose value lies outside the 32-bit range. Every other value, a number in range
// included, gives false. Only called for a value that did not read as a 32-bit integer.
inline bool outsideint32(std::string_view value) {
  bool negative = false;
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
    negative = value[0] == '-';
    value.remove_prefix(1);
  }
  if (value.empty()) return false;
  for (char c : value)
    if (c < '0' || c > '9') return false;
  while (value.size() > 1 && value[0] == '0') value.remove_prefix(1);
  if (value.size() != 10) return value.size() > 10;
  return value > (negative ? std::string_view("2147483648") : std::string_view("2147483647"));
}

}  // namespace tvx
