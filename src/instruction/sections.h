// Inside the instruction stage: the reader's working state, and the two passes over the
// sections of the instruction file with what they run.
//
// readsections runs the section walk twice: the counting pass, in which the content-line
// interpreter only counts, and the storing pass, in which it stores and the section actions
// run. Every function of the stage takes the one instructionreader record, which says which
// pass is running.
//
// A section line is a logical line whose first word is a keyword; inside a multi-line
// section (MODEL, PEDFILE, DATAFILE, PARFILE, RESFILE, REGFILE, ERMFILE) only a line whose
// first word is one of the 24 section names opens a new section. Every other line is a
// content line of the section above it. The section actions run only when the file ends
// with a section line (normally END), since only then does the sizing step run.
//
// Entry points:
//   reader.cpp          loadinstructionwords, readinstructions (instruction.h)
//   passes.cpp          readsections, sizelists, markkeywordsused
//   sectionwalk.cpp     walksections, sizequalifiertable
//   sectionactions.cpp  sectionaction, checknamelengths, countpedigreecolumns, readcvmatrixfiles
//   labelsections.cpp   readlabelsection
// Every error stops the run with the input-error report (exit status 1). Warnings go to the
// warning file "fort.9", created by the first one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/settings.h"
#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// Which pass over the sections is running.
enum class readerpass {
  counting,  // content lines count the entries of the lists and tables; no section action
  storing,   // the lists and tables are sized; content lines store, section actions run
};

// Everything one reading of the instruction file builds, passed to every function of the
// stage. readinstructions hands its parts on in the instructions record.
struct instructionreader {
  instructionstore store;           // the logical lines
  wordtable words;                  // their typed words
  readerpass pass = readerpass::counting;
  bool endswithsectionline = false; // the counting pass sized the qualifier table at a last
                                    // line that is a section line: the storing pass runs the
                                    // section actions
  sectionbook sections;             // section lines by keyword code
  fieldnames names;                 // the field-name lists
  instructionsettings settings;     // what the sections and content lines set
};

// The first steps of reading, each after its progress line on standard output: reads the
// file named infile once into memory, builds the store of logical lines, makes room for the
// words of every line (nmax = most words on a line + 1) and types every word. A missing file
// is an input/output failure; a logical line over 500 characters and a "!" before a word that
// is no keyword stop the run with the input-error report.
instructionreader loadinstructionwords(const std::string& infile);

// Both passes over the sections of a loaded reader: the counting pass, the sizing of every
// field-name list and table built from content lines at its counted size, and the storing
// pass. Once per reader.
void readsections(instructionreader& r);

// Between the passes: gives every field-name list its counted size (covariables the count
// of the real fields, traitebv the count of TRAITEBV lines), datcoltrait (real fields x all
// data fields) and combinations (COMBINE lines x traits + 1), every entry 0, and sets the
// list counts and numcomb back to 0 for the storing pass.
void sizelists(instructionreader& r);

// The keywords that stand as the second or a later word of some logical line.
keywordflags markkeywordsused(const instructionstore& store, const wordtable& words);

// One pass over all logical lines: section bookkeeping, content lines to the content-line
// interpreter and the MODEL weight checks, section lines to the section actions (storing
// pass), and the sizing step at the last line of the counting pass when that is a section line.
void walksections(instructionreader& r);

// The sizing step: the widest line, the largest SNP and REG label numbers and the number of
// traits give the column count of the qualifier table.
void sizequalifiertable(instructionreader& r);

// The action of section line iline (held in line, first word lower-cased) whose keyword code
// is section: its file name or setting, its checks and its pre-scans.
void sectionaction(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section);

// The name-length pre-scan of the section whose section line is sectionline: first words of
// more than 19 characters stop the run; in PEDFILE and DATAFILE sections a first word of
// more than 8 characters draws a warning.
void checknamelengths(const instructionreader& r, std::int32_t sectionline, std::int32_t section);

// Adds the content lines of the PEDFILE section whose section line is sectionline to
// npedcolumns.
void countpedigreecolumns(instructionreader& r, std::int32_t sectionline);

// Appends the first word of every content line of the CVMATRIX section whose section line is
// sectionline to cvmatrixfiles.
void readcvmatrixfiles(instructionreader& r, std::int32_t sectionline);

// The four label sections.
enum class labelsection { snpfile, snpparfile, regfile, regparfile };

// The label section of the given kind whose section line is sectionline. Malformed labels
// stop the run; a parameter file of a fixed label draws a warning.
void readlabelsection(instructionreader& r, std::int32_t sectionline, labelsection which);

// Word 1 of line iline cut to 19 characters and lower-cased: the text by which the pre-scans
// and the label sections know a section name or a label.
std::string shortfirstword(const instructionreader& r, std::int32_t iline);

}  // namespace tvx
