// The instruction file reader: the entry point the run driver calls and the record it
// returns, which holds everything later steps read. This header is the map of the stage:
//   store.h       the instruction file in memory as logical lines (instructionstore)
//   words.h       the typed words of every line (wordtable, wordkind, delimiter, accessors)
//   numbers.h     reading an integer or a 32-bit real from a word
//   keywords.h    keyword codes (kw_*), keywordname, sectionname, findcode, sectionbook
//   settings.h    the settings record instructionsettings
//   namelists.h   the field-name lists (namelist, fieldnames), findname, findfield
//   inputerror.h  the input-error report
//   sections.h    inside the stage: the reader's working state, the two passes over the
//                 sections, the section actions and pre-scans, the label sections
//   contentlines.h  inside the stage: the content-line interpreter and the MODEL typing
//
// Keyword codes are fixed numbers (7 model, 24 pedfile, 25 datafile, 32 missing, 59 construct,
// 161 yostra, 168 yssnp, ...): later steps test them by number, through the kw_* constants.
//
// Entry points: readinstructions, genotypefilename.
#pragma once

#include <string>

#include "instruction/inputerror.h"
#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/numbers.h"
#include "instruction/settings.h"
#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// Whether the genotype file is read as a PLINK family file, and the keyword that asks for
// it (its messages name it): "construct" when both are used.
enum class plinkqualifier { none, construct, yssnp };

// What the instruction file says, as later steps read it. readinstructions fills it once;
// nothing changes it afterwards.
struct instructions {
  std::string file;                // the instruction file name as given (for messages)
  std::string pedigreefile;        // PEDFILE name, whole, padded to 200 (no name: 200 NULs)
  std::string datafile;            // DATAFILE name, likewise
  std::string genotypefile;        // the genotype file name (genotypefilename), likewise
  bool yostra = false;             // run mode: the keyword "yostra" is used
  plinkqualifier plinkgenotypes = plinkqualifier::none;  // the genotype file is read in PLINK
                                   // form ("construct" or "yssnp" used)
  keywordflags keywordsused{};     // keyword c stands as the second or a later word of a line
  std::string firstpedigreefield;  // the name of the first PEDFILE field ("" when none)

  // The instruction file as read, for the model and the missing-value readers.
  instructionstore store;          // the logical lines
  wordtable words;                 // their typed words (MODEL words that name fields typed)
  sectionbook sections;            // section lines by keyword code
  fieldnames names;                // the field-name lists
  instructionsettings settings;    // file names, switches, counts and tables of the sections
};

// Loads the instruction file named infile (the name whole, blank-padded to 100 characters),
// types its words, runs both passes over its sections, marks the keywords used and types the
// MODEL words, each step after its progress line on standard output. An error in the
// instruction file (a missing MODEL section included) stops the run with the input-error
// report; a missing file is an input/output failure.
instructions readinstructions(const std::string& infile);

// The genotype file name (whole, padded to 200): the file of label SNP1 of the SNPFILE
// section when the keyword "yssnp" is used, else the ERMFILE name. Without an SNP1 label it
// holds no name.
std::string genotypefilename(const instructionsettings& settings, const keywordflags& keywordsused);

}  // namespace tvx
