// Reading numbers from value texts; see numbers.h.
#include "input/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tvx {

namespace {

// True for the decimal digits 0 to 9.
bool isdigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits that starts at s[i].
std::size_t digitrun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && isdigit(s[j])) ++j;
  return j - i;
}

}  // namespace

bool readint32(std::string_view s, std::int32_t& v) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  std::int64_t value = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < s.size(); ++i) {
    if (!isdigit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
    if (value > limit) return false;
  }
  v = static_cast<std::int32_t>(negative ? -value : value);
  return true;
}

bool readreal32(std::string_view s, float& v) {
  // Check the form first: the converter below would also take "inf", "nan" and others.
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t numstart = i;
  std::size_t ndigits = digitrun(s, i);
  i += ndigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::size_t nfrac = digitrun(s, i);
    ndigits += nfrac;
    i += nfrac;
  }
  if (ndigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t nexp = digitrun(s, i);
    if (nexp == 0) return false;
    i += nexp;
  }
  if (i != s.size()) return false;

  const char* first = s.data() + numstart;
  const char* last = s.data() + s.size();
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a 32-bit real: strtof tells them apart and gives the
    // subnormal or zero value of a small one.
    std::string text(first, last);
    value = std::strtof(text.c_str(), nullptr);
    if (std::isinf(value)) return false;
  } else if (ec != std::errc() || ptr != last) {
    return false;
  }
  v = negative ? -value : value;
  return true;
}

}  // namespace tvx
