// The instruction file reader: the entry point the run driver calls, and the records and
// tables that later steps read. This header is the map of the stage:
//   store.h      the instruction file in memory as logical lines (qvlinstrfile)
//   words.h      the typed words of every line (arguments, argtype_*, delim_*, word accessors)
//   numbers.h    reading an integer or a 32-bit real from a word
//   keywords.h   keyword codes (kw_*), keywordname, sectionname, findcode, section bookkeeping,
//                qualisused
//   settings.h   the settings record dirinformation
//   namelists.h  the fourteen field-name lists, findnamenumber, storenamepositions
//   rerror.h     the input-error report
//   sections.h   the two passes over the sections: getpar, the section walk and its sizing
//                step, the section actions and pre-scans, the label sections, setnames
//   contentlines.h  the content-line interpreter the section walk hands content lines to
//
// Keyword codes are fixed numbers (7 model, 24 pedfile, 25 datafile, 32 missing, 59 construct,
// 161 yostra, 168 yssnp, ...): later steps test them by number.
#pragma once

#include <string>

#include "instruction/contentlines.h"
#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/numbers.h"
#include "instruction/rerror.h"
#include "instruction/sections.h"
#include "instruction/settings.h"
#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// Loads the instruction file named infile (the name whole, blank-padded to 100 characters),
// types its words, runs both passes over its sections, marks the keywords used and has the
// MODEL words typed, each step after its progress line. An error in the instruction file
// (a missing MODEL section included) stops the run with the input-error report; a missing
// file is an input/output failure.
void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg);

// The first steps of readquorvelinstructions, each after its progress line on standard
// output: fills the keyword tables, reads the file named infile once into memory, builds the
// store of logical lines, makes room for the words of every line (nmax = most words on a line
// + 1) and types every word. A missing file is an input/output failure; a logical line over 500 characters
// and a "!" before a word that is no keyword stop the run with the input-error report.
void readinstructionwords(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg);

}  // namespace tvx
