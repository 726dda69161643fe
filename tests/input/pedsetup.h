// Test helper: runs both pedigree passes the way the run driver does.
#pragma once

#include <cstdint>
#include <string>

#include "records/idmap.h"
#include "records/records.h"

namespace tvxtest {

// What the two passes leave besides the program-wide records.
struct pedresult {
  std::int32_t maxindid = 0;
  std::int32_t nrecfirst = 0;  // nrec of the pedigree file after the first pass
  tvx::typebasepop basepop;
  tvx::typeidmap origid2code;
};

// Reads the pedigree file at path in default or yostra mode into the program-wide
// individuals (with nefftr presence flags each) and pedigreefile.
pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr = 0);

// Writes text to a new file and reads it as above.
pedresult readpedigree(const std::string& text, bool yostra, std::int32_t nefftr = 0);

}  // namespace tvxtest
