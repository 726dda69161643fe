// The field-name registry: fourteen program-wide lists of names that the instruction file
// declares or uses, each entry a reference into the stored instruction file (logical line and
// 1-based first and last column of the name). An entry's number 1..n is the field's number
// everywhere (a trait's number, a data field's number among the fields of its type, ...).
//
// A list has two phases. In the counting pass its arrays are not allocated and n counts the
// names it will receive; then allocatenames sizes it at that count and n starts again at 0;
// in the storing pass storenamepositions appends, never beyond the counted size. Lookups are
// exact and case-sensitive (findnamenumber); findnamenumber2 and checkequality2 are case-blind
// variants that no step of the run uses.
//
// Entry points: allocatenames, namesize, findnamenumber, nametext, storenamepositions,
// checkequality, findnamenumber2, checkequality2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruction/store.h"

namespace tvx {

struct nameslist {
  std::int32_t n = 0;                  // counting pass: names counted; storing pass: names stored
  bool allocated = false;              // the three arrays exist (the storing pass has begun)
  std::vector<std::int32_t> line;      // 1..size: logical line of entry k (element 0 unused)
  std::vector<std::int32_t> firstpos;  // 1..size: first column of its name
  std::vector<std::int32_t> lastpos;   // 1..size: last column of its name
};

// DATAFILE fields by type letter (I; T or R; A), PEDFILE, ERMFILE, ERMPEDFILE and SNPFILE
// fields, the REGFILE list (always empty), the MODEL traits, weights, fixed and random terms
// and covariables, and the TRAITEBV names.
extern nameslist intname, realname, alphaname, pedname, ermname, ermpedname, snpname, regname,
    traitname, weightname, fixedname, randomname, covname, cvrtraitname;

// Allocates the three arrays of names with size entries (none when size <= 0), all 0, and
// sets n to 0.
void allocatenames(nameslist& names, std::int32_t size);

// The number of entries names was allocated with (0 when not allocated).
std::int32_t namesize(const nameslist& names);

// The number of the first entry whose text equals variablename without its trailing blanks
// (leading blanks count), exact and case-sensitive; 0 when none. An unallocated list is
// searched as empty. A count above the allocated size is an internal error.
std::int32_t findnamenumber(std::string_view variablename, const qvlinstrfile& instrfile,
                            const nameslist& names);

// The text of entry k (1..size) of names as written; empty for an entry that holds 0. An
// entry outside the list is an internal error.
std::string nametext(const qvlinstrfile& instrfile, const nameslist& names, std::int32_t k);

// Appends the name in columns ifirstpos..ilastpos of logical line iline to names, unless the
// list holds it already: then, with dbl set, the run stops with the input error "Same name
// used more than once" (the name as written, and origline, the line as the caller holds it,
// as the full information); without dbl nothing changes. The name is compared as written in
// the store, also when origline has its first word lower-cased. iarg (the word's position)
// is not used. An append to an unallocated list or beyond the counted size, or columns
// outside the line, is an internal error (exit status 2).
void storenamepositions(const qvlinstrfile& instrfile, nameslist& names, std::string_view origline,
                        std::int32_t iline, std::int32_t ifirstpos, std::int32_t ilastpos, bool dbl,
                        std::int32_t iarg);

// True when the first n characters of fst and snd are equal (always for n <= 0).
// checkequality2 compares them after lower-casing 'A'-'Z'. Both texts must hold n characters.
bool checkequality(std::string_view fst, std::string_view snd, std::int32_t n);
bool checkequality2(std::string_view fst, std::string_view snd, std::int32_t n);

// As findnamenumber, but letter case is ignored; on a match the name in variablename (its
// first characters, up to its trailing blanks) is rewritten in the list's spelling.
std::int32_t findnamenumber2(std::string& variablename, const qvlinstrfile& instrfile,
                             const nameslist& names);

}  // namespace tvx
