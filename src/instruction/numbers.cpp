// Reading one number from a word; see numbers.h.
#include "instruction/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/textfmt.h"

namespace tvx {

namespace {

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// Finds the value in text: passes leading blanks and tabs and cuts the value at the first
// blank, tab, comma or slash. Returns novalue when a slash or comma comes first, bad when
// nothing is there, else value with token set.
numread valuetoken(std::string_view text, std::string_view& token) {
  std::size_t begin = 0;
  while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  if (begin == text.size()) return numread::bad;
  if (text[begin] == '/' || text[begin] == ',') return numread::novalue;
  std::size_t end = begin;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' &&
         text[end] != '/')
    ++end;
  token = text.substr(begin, end - begin);
  return numread::value;
}

// Number of decimal digits at the start of s.
std::size_t digitrun(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && isdigitchar(s[k])) ++k;
  return k;
}

// True when text begins with a digit, a decimal point, or a minus sign before either: the
// only beginnings of a decimal number that from_chars reads (it takes no '+').
bool startsdecimal(std::string_view text) {
  std::size_t k = !text.empty() && text[0] == '-' ? 1 : 0;
  return k < text.size() && (isdigitchar(text[k]) || text[k] == '.');
}

// True for the letters that open an exponent: 'e' and 'E', and 'd' and 'D' as Fortran
// programs write them.
bool isexponentletter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// True when token is a real in the decimal form of numbers.h.
bool isrealform(std::string_view token) {
  std::size_t k = 0;
  if (k < token.size() && (token[k] == '+' || token[k] == '-')) ++k;
  std::size_t intdigits = digitrun(token.substr(k));
  k += intdigits;
  std::size_t fracdigits = 0;
  if (k < token.size() && token[k] == '.') {
    ++k;
    fracdigits = digitrun(token.substr(k));
    k += fracdigits;
  }
  if (intdigits + fracdigits == 0) return false;
  if (k < token.size() && isexponentletter(token[k])) {
    ++k;
    if (k < token.size() && (token[k] == '+' || token[k] == '-')) ++k;
    std::size_t expdigits = digitrun(token.substr(k));
    if (expdigits == 0) return false;
    k += expdigits;
  }
  return k == token.size();
}

// Significant digits kept when a real is rewritten. A 32-bit real, and every point halfway
// between two of them, has at most 113 significant decimal digits, so the digits after the
// first 200 only matter through whether any of them is nonzero.
constexpr std::size_t keptdigits = 200;

// Exponents beyond this size give 0 or an overflow whatever the digits; larger ones are
// held at it so that no sum overflows.
constexpr std::int64_t exponentlimit = 1000000;

// The room for a rewritten real: sign, "0.", the kept digits, one more digit, "e" and an
// exponent.
constexpr std::size_t rewrittensize = keptdigits + 32;

// Rewrites token (a real in the form isrealform accepts) into out as the same number in a
// form of bounded length: sign, "0.", at most keptdigits significant digits, then "1" when
// any nonzero digit was left out, and "e" with the exponent. Every number lies in the same
// interval between 32-bit reals or halfway points as its rewritten form, so both round to
// the same 32-bit real. Any exponent letter gives "e"; out is NUL-terminated.
void boundedrealtext(std::string_view token, char (&out)[rewrittensize]) {
  std::size_t n = 0;
  std::size_t k = 0;
  if (token[k] == '+' || token[k] == '-') out[n++] = token[k++];
  out[n++] = '0';
  out[n++] = '.';
  // scale: the power of ten by which 0.<kept digits> is to be multiplied.
  std::int64_t scale = 0;
  std::size_t ndigits = 0;
  bool significant = false;
  bool inintegerpart = true;
  bool droppednonzero = false;
  for (; k < token.size() && !isexponentletter(token[k]); ++k) {
    const char c = token[k];
    if (c == '.') {
      inintegerpart = false;
      continue;
    }
    if (!significant && c == '0') {
      if (!inintegerpart) --scale;
      continue;
    }
    significant = true;
    if (inintegerpart) ++scale;
    if (ndigits < keptdigits) {
      out[n++] = c;
      ++ndigits;
    } else if (c != '0') {
      droppednonzero = true;
    }
  }
  if (!significant) {
    out[n++] = '0';
    out[n] = '\0';
    return;
  }
  if (droppednonzero) out[n++] = '1';
  if (k < token.size()) {
    ++k;  // the exponent letter
    bool negative = false;
    if (token[k] == '+' || token[k] == '-') negative = token[k++] == '-';
    std::int64_t exponent = 0;
    for (; k < token.size(); ++k) exponent = std::min(exponent * 10 + (token[k] - '0'), exponentlimit);
    scale += negative ? -exponent : exponent;
  }
  scale = std::clamp(scale, -exponentlimit, exponentlimit);
  out[n++] = 'e';
  if (scale < 0) out[n++] = '-';
  char digits[20];
  std::size_t ndigitsexp = 0;
  std::int64_t magnitude = scale < 0 ? -scale : scale;
  do {
    digits[ndigitsexp++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  while (ndigitsexp > 0) out[n++] = digits[--ndigitsexp];
  out[n] = '\0';
}

}  // namespace

numread readinteger(std::string_view text, std::int32_t& value) {
  // The common text, an optional minus sign and digits within 32 bits and nothing else, is
  // read at once; every other text takes the rules below.
  if (!text.empty()) {
    const char* const end = text.data() + text.size();
    std::int32_t v = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error == std::errc() && stop == end) {
      value = v;
      return numread::value;
    }
  }
  std::string_view token;
  numread got = valuetoken(text, token);
  if (got != numread::value) return got;
  std::size_t k = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    k = 1;
  }
  if (k == token.size() || digitrun(token.substr(k)) != token.size() - k) return numread::bad;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; k < token.size(); ++k) {
    magnitude = magnitude * 10 + (token[k] - '0');
    if (magnitude > limit) return numread::bad;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return numread::value;
}

numread readreal(std::string_view text, float& value) {
  // The common text, an optional minus sign, a decimal number and an 'e' exponent and nothing
  // else, is rounded at once by from_chars, which rounds the decimal text once to the nearest
  // 32-bit real as the rules below do. Texts it does not take whole (a '+', a 'd' exponent,
  // blanks, a slash) or finds out of range take the rules below; the first character shuts
  // out the "inf" and "nan" that from_chars would read. Long texts (hundreds of digits, long
  // exponents) always take the rules below.
  if (text.size() < 64 && startsdecimal(text)) {
    const char* const end = text.data() + text.size();
    float v = 0.0f;
    const auto [stop, error] = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (error == std::errc() && stop == end) {
      value = v;
      return numread::value;
    }
  }
  std::string_view token;
  numread got = valuetoken(text, token);
  if (got != numread::value) return got;
  if (!isrealform(token)) return numread::bad;
  // A token that fits is copied as it is, with 'e' for a Fortran exponent letter; a longer
  // one is rewritten in a bounded form of the same value.
  char bounded[rewrittensize];
  if (token.size() < rewrittensize) {
    for (std::size_t k = 0; k < token.size(); ++k) bounded[k] = isexponentletter(token[k]) ? 'e' : token[k];
    bounded[token.size()] = '\0';
  } else {
    boundedrealtext(token, bounded);
  }
  float v = std::strtof(bounded, nullptr);
  if (std::isinf(v)) return numread::bad;
  value = v;
  return numread::value;
}

wordnumber classifynumber(std::string_view word) {
  if (trimright(word).size() >= 100) return {numberkind::neither, 0};
  std::int32_t whole = 0;
  const numread got = readinteger(word, whole);
  if (got != numread::bad) return {numberkind::integer, got == numread::value ? whole : 0};
  float real = 0.0f;
  if (readreal(word, real) != numread::value) return {numberkind::neither, 0};
  // Only a real whose truncation fits 32 bits is converted; others give 0.
  if (real >= -2147483648.0f && real < 2147483648.0f) return {numberkind::real, static_cast<std::int32_t>(real)};
  return {numberkind::real, 0};
}

}  // namespace tvx
