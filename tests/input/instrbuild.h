// Test helper: the instruction record the input readers take (stored lines, typed words,
// field-name lists, section lines, keywords used), built from a few logical lines without the
// checks of the instruction reader, so that it can hold what the reader would refuse.
//
// The words are split and typed as the reader does it. A line whose first word is datafile,
// pedfile, model or end opens a section. DATAFILE content lines declare "name [I|A|T|R]",
// PEDFILE content lines "name", and the first word of a MODEL content line is its trait when
// it is a text word. Afterwards the MODEL words that name data fields get their field kinds.
#pragma once

#include <string>
#include <vector>

#include "instruction/instruction.h"

namespace tvxtest {

// The record of an instruction file named file whose logical lines are lines.
tvx::instructions buildinstructions(const std::vector<std::string>& lines, const std::string& file = "run.inp");

}  // namespace tvxtest
