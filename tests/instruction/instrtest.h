// Helpers for the instruction reader tests.
#pragma once

#include <string>
#include <vector>

#include "instruction/instruction.h"

namespace tvxtest {

// Loads an instruction file text through the reader's own entry (readinstructionwords) in the
// test process, with its progress lines kept off the test output. Only for texts that load
// without an input error: a stop would end the test program.
void loadtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg);

// The logical lines of a store, in order.
std::vector<std::string> storedlines(const tvx::qvlinstrfile& instrfile);

// True when line is the date line of the input-error report: " Program aborted at " and a
// 24-character time stamp such as "Mon Dec 14 07:01:42 2026".
bool isabortline(const std::string& line);

}  // namespace tvxtest
