// Fixed-width texts and number layouts; see textfmt.h.
#include "platform/textfmt.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tvx {

std::string fixtext(std::string_view s, std::size_t n) {
  // A longer n takes all of s, and resize then pads or changes nothing: ("abc", 5) gives "abc" and
  // two blanks, ("abcdef", 3) gives "abc".
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string padtext(std::string_view s, std::size_t n) {
  std::string out(s);
  if (out.size() < n) out.resize(n, ' ');
  return out;
}

std::string_view trimright(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::string_view trimleft(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size() && s[begin] == ' ') ++begin;
  return s.substr(begin);
}

std::string_view trimspace(std::string_view s) {
  // Unlike trimleft and trimright, which strip blanks only, this strips six kinds of white space.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A NUL or a tab makes the text not blank.
bool isblank(std::string_view s) { return trimright(s).empty(); }

bool holdsnoname(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\0') return false;
  return true;
}

std::string lowerascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string inttext(std::int64_t v, int width) {
  std::string digits = std::to_string(v);
  // The minus sign counts toward width: (-123, 3) gives "***".
  if (static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

std::string inttextshort(std::int64_t v) { return std::to_string(v); }

std::string ordinaltext(std::int64_t v) {
  const std::int64_t tens = v % 100;
  const std::int64_t units = v % 10;
  const char* suffix = "th";
  // Tens of 11 to 13 keep "th": 112 gives "112th", while 122 gives "122nd".
  if (tens < 11 || tens > 13) suffix = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
  return std::to_string(v) + suffix;
}

std::string showcontrols(std::string_view s) {
  static constexpr char hexdigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      // The high four bits come first, so byte 0x1b gives '1' then 'b'.
      out += hexdigits[byte >> 4];
      out += hexdigits[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string quotedvalue(std::string_view value) {
  constexpr std::size_t shown = 40;
  std::string out = showcontrols(value.substr(0, shown));
  // The value is cut at 40 bytes before controls are shown, so each control byte becomes four
  // characters and the quote may run past 40; the count given is the raw length.
  if (value.size() > shown) out += "... (" + std::to_string(value.size()) + " characters)";
  return out;
}

std::string twodecimals(float v) {
  char buf[64];
  int len = std::snprintf(buf, sizeof buf, "%15.2f", static_cast<double>(v));
  // Any output longer than 15 characters means the value overflows the field.
  if (len < 0 || len > 15) return std::string(15, '*');
  return std::string(buf, len);
}

std::string realtextfixed(float v, int width, int decimals) {
  if (width < 1) return "";
  if (!std::isfinite(v)) return std::string(width, '*');
  double d = static_cast<double>(v);
  // A first call with no buffer only measures the length.
  int len = std::snprintf(nullptr, 0, "%*.*f", width, decimals, d);
  if (len < 0 || len > width) return std::string(width, '*');
  std::string out(static_cast<std::size_t>(len), '\0');
  // Passing size + 1 lets the terminating NUL fall on the string's own terminator slot.
  std::snprintf(out.data(), out.size() + 1, "%*.*f", width, decimals, d);  // NUL lands on out[len]
  return out;
}

std::string cellasis(std::string_view s) { return fixtext(s, cellwidth); }

std::string cellleft(std::string_view s) {
  std::string cell = fixtext(s, cellwidth);
  // The cut cell loses its leading blanks and is padded again: "  ab" becomes "ab" and 23 blanks.
  return fixtext(trimleft(cell), cellwidth);
}

std::string cellright(std::string_view s) {
  std::string cell = fixtext(s, cellwidth);
  std::string_view text = trimright(cell);
  // The text is at most 25 characters long, so the pad length never goes below zero.
  return std::string(cellwidth - text.size(), ' ') + std::string(text);
}

std::string datetime24() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
  // The format gives 24 characters, with %e padding a one-digit day with a blank.
  return fixtext(buf, 24);
}

}  // namespace tvx
