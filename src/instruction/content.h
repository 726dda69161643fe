// Inside the content-line interpreter: the branches that addlineactions chooses by section
// code, the working state of one MODEL line, and the helpers that the fixed-term and the
// random-term rules share. Only the content*.cpp files and their tests include this header;
// the rest of the program sees contentlines.h.
//
// Passes: a branch counts while the list it fills is not allocated and stores once it is.
// Words: word k of line iline is cut from the line buffer (origline) by its columns in qvlarg,
// so names keep the letter case written and a keyword first word arrives lower-cased.
// Term kinds in a MODEL line's working copy: 3 and 7 are classes, 4 and 6 covariables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruction/namelists.h"
#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx::content {

// Word k of line iline as it stands in line (the line buffer); empty for a word the line
// does not have.
std::string_view wordat(std::string_view line, const arguments& qvlarg, std::int32_t k,
                        std::int32_t iline);

// Word k of line iline as written in the store: a field name declared by word 1 keeps its
// letter case there, where the line buffer has a keyword first word lower-cased.
std::string_view writtenword(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                             std::int32_t iline);

// True when word k of line iline is the one-character text "*" in line.
bool isstarword(std::string_view line, const arguments& qvlarg, std::int32_t k, std::int32_t iline);

// The hint of the MODEL syntax check for a line that has no "~" where one belongs.
extern const char* const modelsyntaxhint;

// The working state of one MODEL content line while its words are walked.
struct modelline {
  const qvlinstrfile& instrfile;
  std::string_view origline;      // the line buffer holding line iline
  const arguments& qvlarg;
  std::int32_t iline = 0;
  std::vector<std::int32_t> largtype;   // 1..n: word types; term kinds of classified words
  std::vector<std::int32_t> largvalue;  // 1..n: word values, never changed
  bool hastrait = false;          // the line's trait word has been stored
  std::int32_t itrreal = 0;       // when hastrait: the trait's index in realname
};

// Branches of addlineactions, by section.
void modelbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                 const arguments& qvlarg);
void datafilebranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                    const arguments& qvlarg);
void idfieldbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                   const arguments& qvlarg, std::int32_t section);
void combinebranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                   const arguments& qvlarg);
void traitebvbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                    const arguments& qvlarg);

// The fixed-term and random-term rules for word iarg of a MODEL line (counting or storing,
// by whether fixedname / randomname is allocated).
void fixedterm(modelline& m, std::int32_t iarg);
void randomterm(modelline& m, std::int32_t iarg);

// True when term names a covariable table: "cvr" in any letter case followed by at least one
// character, every one of them a digit or a blank.
bool istablename(std::string_view term);

// Pair test of word iarg: interaction is set when a separate "*" joins it to a neighbour (a
// "*" after the word wins over one before it); nestedstart is then -2 (the word is the second
// of the pair) or 0, nestedend +2 (the first) or 0, and givenword the pair's written span
// from line, cut to 100 characters. Without a pair the out-values are left as they are.
// Stops the run when the "*" after the word is the line's last word ("Error in MODEL
// section") and when the span is longer than 19 characters.
void snested(std::string_view line, const arguments& qvlarg, std::int32_t iarg, std::int32_t iline,
             bool& interaction, std::int32_t& nestedstart, std::int32_t& nestedend,
             std::string& givenword);

// Classifies model-term word iarg by the DATAFILE field or covariable table it names, writes
// its kind into m.largtype and marks its data column for the line's trait in datcoltrait
// (no mark without a trait). A word that names neither stops the run with unknownmsg.
// Returns the kind.
std::int32_t classifyterm(modelline& m, std::int32_t iarg, const char* unknownmsg);

// The repeat lookup and registration of model-term word iarg in list, after classifyterm and
// snested: the first word of a pair (after the three-way test, stopping with threewaymsg)
// registers the pair's span unless the list holds its joined text in either order; the second
// word of a pair registers nothing; a plain term registers its own columns unless listed.
void registerterm(modelline& m, nameslist& list, std::int32_t iarg, bool interaction,
                  std::int32_t nestedstart, const char* threewaymsg);

}  // namespace tvx::content
