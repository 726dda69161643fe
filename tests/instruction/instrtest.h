// Helpers for the instruction reader tests.
#pragma once

#include <string>
#include <vector>

#include "instruction/instruction.h"
#include "instruction/sections.h"

namespace tvxtest {

// Loads an instruction file text through the reader's own first steps (loadinstructionwords)
// in the test process, with its progress lines kept off the test output.
tvx::instructionreader loadtext(const std::string& text);

// loadtext, then both passes over the sections (readsections). A text that stops the run
// raises the stop: run it through runinprocess to see its report.
tvx::instructionreader passtext(const std::string& text);

// The input-error report as lines, with its date line replaced by "<aborted>".
std::vector<std::string> maskabort(const std::string& out);

// The input-error report expected for a line number (0: none), message, given word and full
// information (empty texts: not shown), with "<aborted>" for its date line.
std::vector<std::string> inputerror(int iline, const std::string& msg, const std::string& given,
                                    const std::string& full);

// The logical lines of a store, in order.
std::vector<std::string> storedlines(const tvx::instructionstore& store);

// The reader's progress lines of its first steps, from the keywords to the stored words, as
// standard output shows them.
inline const std::vector<std::string> wordstepsprogress = {
    "  Assigning keywords ...",
    "  Preparing to read instruction file ...",
    "  Getting number of lines and characters of instruction file ...",
    "  Reading instruction file ...",
    "  Getting number of arguments per line ...",
    "  Allocating memory for storing argument details ...",
    "  Storing argument details ...",
};

// True when line is the date line of the input-error report: " Program aborted at " and a
// 24-character time stamp such as "Mon Dec 14 07:01:42 2026".
bool isabortline(const std::string& line);

}  // namespace tvxtest
