// Reading numbers from the texts of free-format values.
//
// An integer is an optional sign and decimal digits and must fit in 32 bits. A real is an
// optional sign, digits with an optional decimal point (at least one digit), and an
// optional exponent "e" or "E" with optional sign and digits; it is rounded once to the
// nearest 32-bit real. Nothing else reads: no blanks, no hexadecimal forms, no "nan" or
// "inf", no empty text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tvx {

// The integer written in s; false when s is not an integer or does not fit in 32 bits.
bool readint32(std::string_view s, std::int32_t& v);

// The 32-bit real written in s; false when s is not a number or is too large for a
// 32-bit real (a value too small for one reads as zero).
bool readreal32(std::string_view s, float& v);

}  // namespace tvx
