// Inside the content-line interpreter: the branches that contentline chooses by section
// code, the working state of one MODEL line, and the helpers that the fixed-term and the
// random-term rules share. Only the content*.cpp files and their tests include this header;
// the rest of the stage sees contentlines.h.
//
// Passes: a branch counts in the counting pass and stores in the storing pass (r.pass).
// Words: word k of line iline is cut from the line as the walk holds it by its columns, so
// names keep the letter case written and a keyword first word arrives lower-cased.
// Field kinds in a MODEL line's working copy: intfield and alphafield are classes, realfield
// and tablename covariables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruction/contentlines.h"

namespace tvx::content {

// True when word k of line iline is the one-character text "*" in line.
bool isstarword(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline);

// The working state of one MODEL content line while its words are walked.
struct modelline {
  instructionreader& r;
  std::string_view line;          // the line as the walk holds it
  std::int32_t iline = 0;
  std::vector<wordkind> kinds;    // 1..n: word kinds; field kinds of classified words
  bool hastrait = false;          // the line's trait word has been stored
  std::int32_t traitreal = 0;     // when hastrait: the trait's number among the real fields
};

// Branches of contentline, by section.
void modelbranch(instructionreader& r, std::string_view line, std::int32_t iline);
void datafilebranch(instructionreader& r, std::string_view line, std::int32_t iline);
void idfieldbranch(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section);
void combinebranch(instructionreader& r, std::string_view line, std::int32_t iline);
void traitebvbranch(instructionreader& r, std::string_view line, std::int32_t iline);

// The fixed-term and random-term rules for word k of a MODEL line (counting or storing, by
// the pass).
void fixedterm(modelline& m, std::int32_t k);
void randomterm(modelline& m, std::int32_t k);

// True when term names a covariable table: "cvr" in any letter case followed by at least one
// character, every one of them a digit or a blank.
bool istablename(std::string_view term);

// How word k stands to a "*" beside it.
enum class pairplace {
  none,    // no separate "*" beside it
  first,   // a "*" follows it: the pair is words k, k + 1, k + 2
  second,  // a "*" stands before it (and none after): the pair is words k - 2, k - 1, k
};

// The pair test of word k: a "*" after the word wins over one before it. Stops the run when
// the "*" after the word is the line's last word ("Error in MODEL section") and when the
// pair's written span, cut to 100 characters, is longer than 19 characters.
pairplace findpair(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline);

// Classifies model-term word k by the DATAFILE field or covariable table it names, writes its
// kind into m.kinds and marks its data column for the line's trait in datcoltrait (no mark
// without a trait). A word that names neither stops the run with unknownmsg. Returns the kind.
wordkind classifyterm(modelline& m, std::int32_t k, std::string_view unknownmsg);

// The repeat lookup and registration of model-term word k in list, after classifyterm and
// findpair: the first word of a pair (after the three-way test, stopping with threewaymsg)
// registers the pair's span unless the list holds its joined text in either order; the second
// word of a pair registers nothing; a plain term registers its own columns unless listed.
void registerterm(modelline& m, namelist& list, std::int32_t k, pairplace place, std::string_view threewaymsg);

}  // namespace tvx::content
