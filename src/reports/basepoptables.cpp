// Helpers shared by the reports on base populations; see basepoptables.h and
// presencemasks.h.
#include "reports/basepoptables.h"

#include <string>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "reports/presencemasks.h"

namespace tvx {

// Classes count from 1 and rise once per bound passed; with bounds {2, 5, 10}, value 5 is class 2
// and value 11 is class 4.
int sizeclass(std::int64_t value, std::initializer_list<std::int32_t> bounds) {
  int k = 1;
  for (std::int32_t bound : bounds) {
    if (value <= bound) return k;
    ++k;
  }
  return k;
}

std::int32_t truncint32(float v) {
  // 2147483648.0f is 2^31, the first float above the 32-bit range; NaN fails both range tests and
  // is caught by the self-comparison below.
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v != v) return 0;
  return static_cast<std::int32_t>(v);
}

std::vector<std::string> titlecells(const std::vector<std::string_view>& row1,
                                    const std::vector<std::string_view>& row2, int nleft) {
  if (row1.size() != row2.size()) internalerror("title rows of different lengths");
  std::vector<std::string> titles;
  titles.reserve(row1.size() * 2);
  // Both rows go into one vector, row 1 first, and col restarts at 1 for each row, so nleft counts
  // columns within a row.
  for (const auto* row : {&row1, &row2}) {
    int col = 1;
    for (std::string_view text : *row) {
      std::string cell = cellright(text);
      titles.push_back(col <= nleft ? cellleft(cell) : cell);
      ++col;
    }
  }
  return titles;
}

std::int32_t unknownparentpop(std::int32_t code, std::int32_t nindiv, std::int32_t npop,
                              std::int64_t i) {
  // Subtracting in 64-bit keeps code - nindiv from overflowing; with nindiv 100 and npop 3, code
  // 102 gives base population 2 and code 104 is an error.
  std::int64_t k = static_cast<std::int64_t>(code) - nindiv;
  if (k < 1 || k > npop)
    internalerror("parent code " + std::to_string(code) + " of individual " + std::to_string(i) +
                  " names no base population (unknown parents are coded " +
                  std::to_string(static_cast<std::int64_t>(nindiv) + 1) + " to " +
                  std::to_string(static_cast<std::int64_t>(nindiv) + npop) + ")");
  return static_cast<std::int32_t>(k);
}

table1<float> roundedsums(const table1<double>& sums) {
  table1<float> rounded;
  // The range assign converts each double to float, so every sum is rounded exactly once.
  rounded.values.assign(sums.values.begin(), sums.values.end());
  return rounded;
}

std::string labelcell(const typebasepop& basepop, std::int32_t p) {
  return cellasis(trimright(basepop.label[p]));
}

void badpresenceflag(std::int64_t i) {
  internalerror("presence flag other than 0 or 1 of individual " + std::to_string(i));
}

void badqentry(std::int64_t i, std::int32_t pop, std::int32_t npop) {
  internalerror("Q row of individual " + std::to_string(i) + " names base population " +
                std::to_string(pop) + " (base populations are 1 to " + std::to_string(npop) + ")");
}

}  // namespace tvx
