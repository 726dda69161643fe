// A bridge for the readers of the input stage that still read instruction values at
// namespace scope: the pedigree reader (the run mode), the genotype reader (the keywords
// used), the data-file reader (the missing-value code, the number of DATAFILE fields and the
// data-file columns in datfile) and the solver-code reader (the PEDFILE fields), and their
// tests, which set them there. The run driver fills them once from the instructions record
// (fillreaderbridge) before those readers run. They go when the readers take these values
// as parameters; nothing in this stage reads them.
#pragma once

#include <vector>

#include "records/records.h"
#include "instruction/namelists.h"
#include "instruction/store.h"

namespace tvx {

struct instructions;

using qvlinstrfile = instructionstore;

struct readerbridgesettings {
  float missingvalue = 0.0f;  // missing-value code of the data file
  bool yostra = false;        // run mode
};

extern readerbridgesettings dirinformation;
extern std::vector<bool> qualisused;  // 0..200: keyword used on the lines
extern namelist intname, alphaname, realname, pedname;

// Copies the run mode, the keywords used, the DATAFILE and PEDFILE lists of instr, the
// missing-value code and the data-file columns (into datfile) to the bridge.
void fillreaderbridge(const instructions& instr, float missingvalue, const datacolumns& columns);

}  // namespace tvx
