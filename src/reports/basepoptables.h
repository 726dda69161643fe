// Helpers shared by the reports on base populations (descriptive statistics, auto-similarity,
// weighted generations, equivalent numbers): size classes, the title and label cells of their
// tables, the check of the base-population numbers they index by and the rounding of their
// 64-bit sums.
//
// Size classes are numbered from 1: a value falls into the first class whose upper bound it
// does not exceed, the bounds tried in ascending order; the class after the last bound has
// no bound. Base populations are numbered 1..npop; a parent code above nindiv is an unknown
// parent of base population code - nindiv.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace tvx {

// Genomic weight threshold: the 32-bit real nearest to 1.0E-8. Each report makes its own
// comparison with it (strictly above, not below, in absolute value or not).
constexpr float genomicthreshold = 1.0e-8f;

// Size class 1..bounds.size() + 1 of value.
int sizeclass(std::int64_t value, std::initializer_list<std::int32_t> bounds);

// v truncated toward zero to a 32-bit integer. A value beyond the 32-bit range gives the
// nearer end of that range instead of an undefined conversion.
std::int32_t truncint32(float v);

// The title cells of a table with two title rows, in the order writetableheader takes them
// (row 1, then row 2). Every cell is right-aligned, then the cells of columns 1..nleft are
// left-aligned. Both rows must have the same number of texts.
std::vector<std::string> titlecells(const std::vector<std::string_view>& row1,
                                    const std::vector<std::string_view>& row2, int nleft);

// Base population of the unknown-parent code code of individual i: code - nindiv. A code
// that names no base population 1..npop breaks the pedigree reader's guarantee and ends
// the run as an internal error.
std::int32_t unknownparentpop(std::int32_t code, std::int32_t nindiv, std::int32_t npop,
                              std::int64_t i);

// The base population 1..npop of an entry of individual i's Q row. An entry outside
// 1..npop ends the run as an internal error.
[[noreturn]] void badqentry(std::int64_t i, std::int32_t pop, std::int32_t npop);
inline std::int32_t checkedpop(const qentry& e, std::int32_t npop, std::int64_t i) {
  if (e.pop < 1 || e.pop > npop) [[unlikely]]
    badqentry(i, e.pop, npop);
  return e.pop;
}

// Sums over individuals, added in 64-bit, rounded to 32-bit once complete, element for
// element. Memory that cannot be had raises std::bad_alloc.
table1<float> roundedsums(const table1<double>& sums);

// The label cell of base population p in the reports that show labels without their
// trailing blanks: the label as stored (leading blanks kept), trailing blanks removed.
std::string labelcell(const typebasepop& basepop, std::int32_t p);

}  // namespace tvx
