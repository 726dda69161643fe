// Loads an instruction file text through the reader's own entry (readinstructionwords) in the
// test process, with its progress lines kept off the test output. Only for texts that load
// without an input error: a stop would end the test program.
#pragma once

#include <string>

#include "instruction/instruction.h"

namespace tvxtest {

void loadtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg);

// The logical lines of a store, in order.
std::vector<std::string> storedlines(const tvx::qvlinstrfile& instrfile);

}  // namespace tvxtest
