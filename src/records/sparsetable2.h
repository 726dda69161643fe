// A two-dimensional table indexed from 1 whose entries read 0 unless set, holding only the
// entries that were set. The tables built from the instruction file (the data columns of
// each trait, the trait combinations, the effect-trait codes) have extents that are products
// of counts from the file but few entries, each set from one word of the file; so their
// memory follows the entries set, and the file's size bounds it.
//
// "Not allocated" and "allocated with no entries" are different states, as for table2: the
// content-line interpreter tells its two passes apart by them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/stops.h"

namespace tvx {

template <class T>
struct sparsetable2 {
  std::int32_t nrows = 0;
  std::int32_t ncols = 0;
  bool allocated = false;
  std::vector<std::vector<std::pair<std::int32_t, T>>> rows;  // 1..nrows: (column, value) by column

  // Entry (r, c): its value, or T{} when never set. Outside nrows x ncols: internal error.
  T operator()(std::int32_t r, std::int32_t c) const {
    const auto& row = rows[index(r, c)];
    auto it = std::lower_bound(row.begin(), row.end(), c, [](const auto& e, std::int32_t col) { return e.first < col; });
    return it != row.end() && it->first == c ? it->second : T{};
  }

  std::size_t index(std::int32_t r, std::int32_t c) const {
    if (r < 1 || r > nrows || c < 1 || c > ncols)
      internalerror("table element (" + std::to_string(r) + ", " + std::to_string(c) +
                    ") outside " + std::to_string(nrows) + " x " + std::to_string(ncols));
    return static_cast<std::size_t>(r);
  }
};

// Allocates t with nrows x ncols entries, every one 0 (no entries when either count is 0 or
// less, but allocated all the same).
template <class T>
void allocatesparse(sparsetable2<T>& t, std::int32_t nrows, std::int32_t ncols) {
  t.nrows = nrows > 0 ? nrows : 0;
  t.ncols = ncols > 0 ? ncols : 0;
  t.rows.assign(static_cast<std::size_t>(t.nrows) + 1, {});
  t.allocated = true;
}

// Sets entry (r, c) of t to value; outside nrows x ncols: internal error.
template <class T>
void setsparse(sparsetable2<T>& t, std::int32_t r, std::int32_t c, const T& value) {
  auto& row = t.rows[t.index(r, c)];
  auto it = std::lower_bound(row.begin(), row.end(), c, [](const auto& e, std::int32_t col) { return e.first < col; });
  if (it != row.end() && it->first == c)
    it->second = value;
  else
    row.insert(it, {c, value});
}

}  // namespace tvx
