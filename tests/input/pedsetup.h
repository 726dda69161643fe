// Test helper: runs both pedigree passes the way the run driver does.
#pragma once

#include <cstdint>
#include <string>

#include "input/input.h"
#include "records/idmap.h"
#include "records/records.h"

namespace tvxtest {

// What the two passes give, with what the first pass counted.
struct pedresult {
  std::int32_t maxanimalid = 0;  // largest animal ID, from the first pass
  std::int32_t nrecfirst = 0;    // number of records, from the first pass
  tvx::typeindividuals individuals;
  tvx::typebasepop basepop;
  tvx::typeidmap idtocode;
};

// Reads the pedigree file at path in default or yostra mode, with nefftr presence flags per
// individual, cut for parsing as sizes says.
pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr = 0,
                         const tvx::chunking& sizes = tvx::chunking{});

// Writes text to a new file and reads it as above.
pedresult readpedigree(const std::string& text, bool yostra, std::int32_t nefftr = 0);

}  // namespace tvxtest
