// Helpers for the content-line interpreter tests: the two passes over an instruction text as
// the section walk and the two-pass driver run them, and the report of a run that stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruction/instruction.h"
#include "support/run.h"

namespace tvxtest {

// Loads text and runs over its logical lines what the section walk does for the content-line
// interpreter: the counting pass (lists unallocated), the allocation of the lists and tables
// from the counts (alphaname only when counted, covname by realname, cvrtraitname by the
// TRAITEBV lines, datcoltrait and combinations), the storing pass, and, when the text has a
// MODEL section, cmdsetnames. Section lines get their bookkeeping only (no section actions,
// no MODEL syntax check). Every list, table and count starts empty.
void runcontentpasses(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg);

// The same, in a child process whose working directory is a new scratch directory (returned
// in workdir when asked for): for texts that stop the run or write warnings.
runresult runcontentchild(const std::string& text, std::string* workdir = nullptr);

// The input-error report in r's standard output from its "INPUT ERROR" line to the line before
// the date line; empty when the output holds no complete report.
std::vector<std::string> reportlines(const runresult& r);

// The texts of entries 1..n of a field-name list.
std::vector<std::string> names(const tvx::qvlinstrfile& instrfile, const tvx::nameslist& list);

}  // namespace tvxtest
