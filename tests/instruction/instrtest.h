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

// Puts the program-wide tables of the instruction reader (settings, field-name lists,
// section bookkeeping, qualisused, the line buffer) back to their program-start state, so a
// test can run the passes in the test process.
void resetinstruction();

// resetinstruction, loadtext, then both passes (getpar) in the test process. Only for texts
// that pass without an input error and without a warning (a warning would create fort.9).
void passtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg);

// The input-error report as lines, with its date line replaced by "<aborted>".
std::vector<std::string> maskabort(const std::string& out);

// The input-error report expected for a line number (0: none), message, given word and full
// information (empty texts: not shown), with "<aborted>" for its date line.
std::vector<std::string> inputerror(int iline, const std::string& msg, const std::string& given,
                                    const std::string& full);

// The logical lines of a store, in order.
std::vector<std::string> storedlines(const tvx::qvlinstrfile& instrfile);

// True when line is the date line of the input-error report: " Program aborted at " and a
// 24-character time stamp such as "Mon Dec 14 07:01:42 2026".
bool isabortline(const std::string& line);

}  // namespace tvxtest
