// The auto-similarity report: what its analyses (autosimilarity.cpp) hand to its table
// writer (autosimtables.cpp). The driver only calls computeautosimilarity (reports.h).
//
// An auto-similarity matrix of npop base populations holds in element (i, j), row i and
// column j (1-based), the auto-similarity of base population i with base population j as a
// 32-bit real. The no-information value -1.0 stands on the diagonal and in every element
// of a row whose denominator is 0.0. The matrix is not symmetric: (i, j) and (j, i) share
// their overlap sum but divide it by the denominators of i and of j.
//
// The summary and histogram rows of the run log are rows of 25-character table cells:
// row r (1-based, element 0 unused) belongs to analysis r in call order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/records.h"

namespace tvx {

// The no-information value of an auto-similarity matrix.
constexpr float noinformation = -1.0f;

// Cells per summary row and per histogram row.
constexpr int nstatscells = 4;
constexpr int nhistocells = 11;

// One auto-similarity matrix, npop x npop, row after row.
struct typeautosim {
  std::int32_t npop = 0;
  std::vector<float> v;
};

// Element (i, j) of m, 1 <= i, j <= npop.
inline float& autosimat(typeautosim& m, std::int32_t i, std::int32_t j) {
  return m.v[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.npop) +
             static_cast<std::size_t>(j - 1)];
}
inline float autosimat(const typeautosim& m, std::int32_t i, std::int32_t j) {
  return m.v[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.npop) +
             static_cast<std::size_t>(j - 1)];
}

// Largest size in bytes of the 64-bit pair sums held during one pass over the individuals:
// the analyses are grouped so that a group fits (at least one analysis per pass). The
// results do not depend on it; tests lower it to run several passes.
extern std::size_t autosimpassbytes;

// Rows of table cells, indexed from 1.
using tablelines = std::vector<std::vector<std::string>>;

// Writes one analysis to the auto-similarity report file (channel 24, open): the label
// line, the per-population table, the label line again, the heading and the near-unity
// partner table. Then sets row itableline of statstablelines (4 cells) and of
// histotablelines (11 cells); no other row changes. label is the analysis' name (its
// trailing blanks are never written); basepop gives npop and the labels. A matrix whose
// size is not npop x npop, or a row number outside the row tables, is an internal error.
void writeautosimtable(std::string_view label, const typeautosim& autosim,
                       const typebasepop& basepop, tablelines& statstablelines,
                       tablelines& histotablelines, std::int32_t itableline);

}  // namespace tvx
