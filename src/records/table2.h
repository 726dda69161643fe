// A dynamic two-dimensional table indexed from 1, column-major like the tables it holds
// (element (r, c) of nrows x ncols). "Not allocated" and "allocated with no elements" are
// different states: the instruction reader tells its two passes apart by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/stops.h"

namespace tvx {

template <class T>
struct table2 {
  std::int32_t nrows = 0;
  std::int32_t ncols = 0;
  bool allocated = false;
  std::vector<T> v;

  T& operator()(std::int32_t r, std::int32_t c) { return v[index(r, c)]; }
  const T& operator()(std::int32_t r, std::int32_t c) const { return v[index(r, c)]; }

  std::size_t index(std::int32_t r, std::int32_t c) const {
    if (r < 1 || r > nrows || c < 1 || c > ncols)
      internalerror("table element (" + std::to_string(r) + ", " + std::to_string(c) +
                    ") outside " + std::to_string(nrows) + " x " + std::to_string(ncols));
    return static_cast<std::size_t>(c - 1) * nrows + (r - 1);
  }
};

// Allocates t with nrows x ncols elements, every one set to fill (no elements when either
// count is 0 or less, but allocated all the same).
template <class T>
void allocate2(table2<T>& t, std::int32_t nrows, std::int32_t ncols, const T& fill) {
  t.nrows = nrows > 0 ? nrows : 0;
  t.ncols = ncols > 0 ? ncols : 0;
  t.v.assign(static_cast<std::size_t>(t.nrows) * t.ncols, fill);
  t.allocated = true;
}

// Back to the unallocated state.
template <class T>
void release2(table2<T>& t) {
  t = table2<T>{};
}

}  // namespace tvx
