// Helpers for the content-line interpreter tests: the two passes over an instruction text as
// the section walk and the two-pass driver run them, and the report of a run that stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruction/instruction.h"
#include "support/run.h"

namespace tvxtest {

// Loads text and runs both passes over it (getpar, in the test process), then, when the text
// has a MODEL section, the typing of the MODEL words (cmdsetnames). Every list, table and
// count starts empty.
void runcontentpasses(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg);

// The same, in a child process whose working directory is a new scratch directory (returned
// in workdir when asked for): for texts that stop the run or write warnings.
runresult runcontentchild(const std::string& text, std::string* workdir = nullptr);

// The input-error report in r's standard output from its "INPUT ERROR" line to the line before
// the date line; empty when the output holds no complete report.
std::vector<std::string> reportlines(const runresult& r);

// A text that stops the run with an input-error report, and the report it must give (from
// the INPUT ERROR line to the line before the date line).
struct errorcase {
  const char* what;
  std::string text;
  std::vector<std::string> report;
};

// Runs every case in a child process and expects exit status 1, nothing on standard error
// and exactly its report.
void expectreports(const std::vector<errorcase>& cases);

// The texts of entries 1..n of a field-name list.
std::vector<std::string> names(const tvx::qvlinstrfile& instrfile, const tvx::nameslist& list);

}  // namespace tvxtest
