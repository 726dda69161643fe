// Test helper: the instruction data the input readers use (stored lines, typed words,
// field-name lists, section lines, keywords used), built from a few logical lines with a
// small splitter of its own.
//
// Words are split at blanks, and each of the characters =()@!~,* is a word of its own; a
// word is a keyword (any letter case) when the keyword table holds it. A line whose first
// word is datafile, pedfile, model or end opens a section. DATAFILE content lines declare "name [I|A|T|R]", PEDFILE content lines "name",
// and the first word of a MODEL content line is its trait when it is a text word. Afterwards
// the MODEL words that name data fields get their term kinds.
#pragma once

#include <string>
#include <vector>

#include "instruction/instruction.h"

namespace tvxtest {

// Resets the field-name lists, section lines, keywords used and settings, then builds
// instrfile and qvlarg from lines.
void buildinstructions(const std::vector<std::string>& lines, tvx::qvlinstrfile& instrfile,
                       tvx::arguments& qvlarg);

}  // namespace tvxtest
