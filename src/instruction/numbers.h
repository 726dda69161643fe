// Reading one number from a word, by the rules of free-format input, written out by hand so
// that only the decimal forms below are numbers (hex, "inf" and "nan" are not).
//
// The value is the text after any leading blanks up to the first blank, comma or slash (or
// its end); the rest is not read. The value forms:
//   integer: optional sign and decimal digits ('12', '-3', '+007'), within 32 bits;
//   real:    optional sign, digits with an optional decimal point (at least one digit) and an
//            optional exponent of 'e' or 'E' (or 'd' or 'D', as Fortran programs write it), an
//            optional sign and digits ('3.0', '5.', '.5', '1e5', '2.5E-3', '1.0D+02'); an
//            integer form is a real as well. Its value is the decimal text rounded once to the
//            nearest 32-bit real, however many digits it has.
// A text that begins (after blanks) with a slash or a comma gives no value: the reader leaves
// its variable as it was, as a free-format read does. An empty or blank text is no number.
//
// Entry points: readinteger, readreal (used for words, the missing-value code and the data
// file) and classifynumber (the classification of a word as integer, real or neither).
#pragma once

#include <cstdint>
#include <string_view>

namespace tvx {

// Outcome of reading a number: a value was read, no value was given (slash or comma first:
// the variable keeps its value), or the text does not read as the number asked for.
enum class numread { value, novalue, bad };

// Reads a 32-bit integer from text. value is set only for numread::value; a number outside
// the 32-bit range is numread::bad.
numread readinteger(std::string_view text, std::int32_t& value);

// Reads a 32-bit real from text. value is set only for numread::value; a number too large
// for a 32-bit real is numread::bad (one too small for it reads as 0 or the nearest value).
numread readreal(std::string_view text, float& value);

// What a word reads as: an integer, only a real, or neither.
enum class numberkind { integer, real, neither };

struct wordnumber {
  numberkind kind = numberkind::neither;
  std::int32_t value = 0;  // integer: the integer (0 when no value is given, as for a word that
                           // begins with a slash); real: the real truncated toward zero, or 0
                           // when that lies outside the 32-bit range; neither: 0
};

// Classifies word. A word of 100 or more characters without its trailing blanks reads as
// neither.
wordnumber classifynumber(std::string_view word);

}  // namespace tvx
