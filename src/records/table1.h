// A dynamic one-dimensional table indexed from 1 (element 0 exists and is unused), the
// companion of table2: tables by internal code 1..nindiv, base population 1..npop, trait
// 1..ntraits or effect-trait code 1..nefftr are indexed by the number itself, of any integer
// type, without casts at the point of use.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx {

template <class T>
struct table1 {
  std::vector<T> values;  // values[0] unused; values[1..count()] the table

  // Number of elements 1..n (0 for a table never allocated).
  std::int64_t count() const { return values.empty() ? 0 : static_cast<std::int64_t>(values.size()) - 1; }

  T& operator[](std::integral auto i) { return values[static_cast<std::size_t>(i)]; }
  const T& operator[](std::integral auto i) const { return values[static_cast<std::size_t>(i)]; }

  // The storage from element 0 on, so that p[i] is element i: for loops that keep a raw
  // pointer. Null for a table never allocated.
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }

  // Elements 1..count() in order, for range loops and spans.
  T* begin() { return values.empty() ? nullptr : values.data() + 1; }
  T* end() { return values.empty() ? nullptr : values.data() + values.size(); }
  const T* begin() const { return values.empty() ? nullptr : values.data() + 1; }
  const T* end() const { return values.empty() ? nullptr : values.data() + values.size(); }
};

// Gives t the elements 1..n (none when n <= 0), every one set to fill. Memory that cannot
// be had raises std::bad_alloc for the caller to name.
template <class T>
void allocate1(table1<T>& t, std::int64_t n, const T& fill) {
  t.values.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, fill);
}

}  // namespace tvx
