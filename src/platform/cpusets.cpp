// Sets of processors; see cpusets.h.
#include "platform/cpusets.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "platform/textfmt.h"

namespace tvx {

namespace {

// The highest processor number a set holds.
constexpr int mostcpu = 65535;

// The whole number from 0 to mostcpu that text is; -1 when it is not one.
int cpunumber(std::string_view text) {
  int n = -1;
  // from_chars accepts a leading minus, so "-2" comes back as -2; callers treat any negative
  // result as not a number, just like -1. The end check rejects trailing text such as "3x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && n <= mostcpu ? n : -1;
}

}  // namespace

void addcpu(cpuset& s, int n) {
  const std::size_t word = static_cast<std::size_t>(n) / 64;
  // Grows the set with zero words as needed: n = 130 resizes to three words and sets bit 2 of word
  // 2. n must not be negative.
  if (s.words.size() <= word) s.words.resize(word + 1, 0);
  s.words[word] |= std::uint64_t{1} << (n % 64);
}

cpuset cpulist(std::string_view text) {
  text = trimspace(text);
  if (text.empty()) return {};
  cpuset s;
  for (;;) {
    const std::size_t comma = text.find(',');
    // Each comma-separated item is "n" or "first-last": "8-11" gives first 8 and last 11 and adds
    // four processors.
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const int first = cpunumber(item.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : cpunumber(item.substr(dash + 1));
    // A bad number, an empty item (as after a trailing comma) or a reversed range like "5-3"
    // empties the whole result rather than keeping a part.
    if (first < 0 || last < first) return {};
    for (int n = first; n <= last; ++n) addcpu(s, n);
    if (comma == std::string_view::npos) return s;
    text.remove_prefix(comma + 1);
  }
}

cpuset firstcpus(int n) {
  cpuset s;
  // n at most 0 gives an empty set; n above 65536 is held to processors 0..65535.
  for (int k = 0; k < std::min(n, mostcpu + 1); ++k) addcpu(s, k);
  return s;
}

int cpucount(const cpuset& s) {
  int n = 0;
  for (std::uint64_t w : s.words) n += std::popcount(w);
  return n;
}

cpuset bothcpus(const cpuset& a, const cpuset& b) {
  cpuset s;
  // Words beyond the shorter set can share no bit, so the result has the shorter set's length.
  s.words.resize(std::min(a.words.size(), b.words.size()));
  for (std::size_t k = 0; k < s.words.size(); ++k) s.words[k] = a.words[k] & b.words[k];
  return s;
}

int sharedcpus(const cpuset& a, const cpuset& b) {
  int n = 0;
  for (std::size_t k = 0; k < std::min(a.words.size(), b.words.size()); ++k) n += std::popcount(a.words[k] & b.words[k]);
  return n;
}

}  // namespace tvx
