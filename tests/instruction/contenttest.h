// Helpers for the content-line interpreter tests: the two passes over an instruction text as
// the reader runs them, and the report of a run that stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruction/contentlines.h"
#include "instruction/instruction.h"
#include "support/run.h"

namespace tvxtest {

// Loads text and runs both passes over it, then, when the text has a MODEL section, the
// typing of the MODEL words (typemodelwords), all in the test process. Every list, table and
// count starts empty.
tvx::instructionreader runcontentpasses(const std::string& text);

// The same as a stage of the program, in this process, in a new scratch directory (returned
// in workdir when asked for) that takes the warning file: for texts that stop the run or
// write warnings.
stageresult runcontentstage(const std::string& text, std::string* workdir = nullptr);

// The input-error report in the standard output out from its "INPUT ERROR" line to the line
// before the date line; empty when out holds no complete report.
std::vector<std::string> reportlines(const std::string& out);

// A text that stops the run with an input-error report, and the report it must give (from
// the INPUT ERROR line to the line before the date line).
struct errorcase {
  const char* what;
  std::string text;
  std::vector<std::string> report;
};

// Runs every case as a stage and expects the input-error stop (exit status 1), nothing on
// standard error and exactly its report.
void expectreports(const std::vector<errorcase>& cases);

// The texts of entries 1..n of a field-name list.
std::vector<std::string> names(const tvx::instructionstore& store, const tvx::namelist& list);

// The datcoltrait row of trait t as the columns marked.
std::vector<std::int32_t> markedcolumns(const tvx::instructionreader& r, std::int32_t t);

}  // namespace tvxtest
