// The field-name registry: the lists of names that the instruction file declares or uses,
// each entry a reference into the stored instruction file (logical line and 1-based first
// and last column of the name). An entry's number 1..n is the field's number everywhere (a
// trait's number, a data field's number among the fields of its type, ...).
//
// A list is filled in two steps: in the counting pass n counts the names it will receive;
// then sizenames gives it that many entries and n starts again at 0; in the storing pass
// addname appends, never beyond that size. Lookups are exact and case-sensitive (findname);
// findnamecaseblind is a case-blind variant that no step of the run uses. findfield tells
// which DATAFILE list holds a name, and so the kind of field it names.
//
// Entry points: sizenames, namesize, findname, nametext, addname, findfield, equalstart,
// equalstartcaseblind, findnamecaseblind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/table1.h"
#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// Where one name stands in the store.
struct nameentry {
  std::int32_t line = 0;      // logical line (0: an entry that holds no name)
  std::int32_t firstpos = 0;  // first column of the name
  std::int32_t lastpos = 0;   // last column of the name
};

struct namelist {
  std::int32_t n = 0;          // counting pass: names counted; storing pass: names stored
  table1<nameentry> entries;   // 1..size: the names stored, then entries that hold none
};

// The lists the instruction file fills.
struct fieldnames {
  namelist integerfields;      // DATAFILE fields of type letter I (or none)
  namelist realfields;         // DATAFILE fields of type letter T or R
  namelist alphafields;        // DATAFILE fields of type letter A
  namelist pedigreefields;     // PEDFILE fields
  namelist ermfields;          // the ERMFILE ID field
  namelist ermpedigreefields;  // ERMPEDFILE fields
  namelist snpfields;          // the SNPFILE ID field
  namelist regfields;          // REGFILE fields: nothing adds to it, so it stays empty
  namelist traits;             // MODEL traits, one per MODEL line in line order
  namelist weights;            // MODEL weight fields, each once
  namelist fixedterms;         // MODEL fixed terms (a pair by its written span)
  namelist randomterms;        // MODEL random terms (a pair by its written span)
  namelist covariables;        // real fields used as plain covariables in the MODEL section
  namelist traitebv;           // TRAITEBV names
};

// Gives names size entries (none when size <= 0), all holding no name, and sets n to 0.
void sizenames(namelist& names, std::int32_t size);

// The number of entries names has (0 before sizenames).
std::int32_t namesize(const namelist& names);

// The number of the first stored entry whose text equals name without its trailing blanks
// (leading blanks count), exact and case-sensitive; 0 when none. A list not yet sized holds
// no entry to find.
std::int32_t findname(std::string_view name, const instructionstore& store, const namelist& names);

// The text of entry k (1..size) of names as written; empty for an entry that holds no name.
// An entry outside the list is an internal error.
std::string nametext(const instructionstore& store, const namelist& names, std::int32_t k);

// What addname does with a name the list holds already.
enum class namerepeat {
  ignored,  // nothing changes; the name keeps the number of its first occurrence
  refused,  // the run stops with the input error "Same name used more than once"
};

// Appends the name in columns firstpos..lastpos of logical line iline to names, unless the
// list holds it already (then repeat says what happens; the input error shows the name as
// written and line, the line as the caller holds it, as the full information). The name is
// compared as written in the store, also when line has its first word lower-cased. An append
// beyond the counted size, or columns outside the line, is an internal error (exit status 2).
void addname(const instructionstore& store, namelist& names, std::string_view line, std::int32_t iline,
             std::int32_t firstpos, std::int32_t lastpos, namerepeat repeat);

// The DATAFILE field a name stands for: its kind (intfield, realfield or alphafield) and its
// number in that list, looked up in the integer, the real and the alphanumeric fields in this
// order; kind text and number 0 when no list holds it.
struct fieldref {
  wordkind kind = wordkind::text;
  std::int32_t index = 0;
};
fieldref findfield(std::string_view name, const instructionstore& store, const fieldnames& names);

// True when the first n characters of fst and snd are equal (always for n <= 0);
// equalstartcaseblind compares them after lower-casing 'A'-'Z'. Both texts must hold n
// characters.
bool equalstart(std::string_view fst, std::string_view snd, std::int32_t n);
bool equalstartcaseblind(std::string_view fst, std::string_view snd, std::int32_t n);

// As findname, but letter case is ignored; on a match the name in name (its first characters,
// up to its trailing blanks) is rewritten in the list's spelling.
std::int32_t findnamecaseblind(std::string& name, const instructionstore& store, const namelist& names);

}  // namespace tvx
