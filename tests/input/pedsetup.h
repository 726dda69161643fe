// Test helpers of the readers: both pedigree passes run the way the run driver does them,
// the cuts of a file at every line end and its line ends changed, and the model of the
// data-file cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// How a test has a file read: the sizes it is cut in for parsing (those of a run unless
// told) and the number of threads of the team that parses it.
struct readcut {
  std::size_t blockbytes = tvx::chunking{}.blockbytes;
  std::size_t chunkbytes = tvx::chunking{}.chunkbytes;
  int threads = 1;
};

// The chunking of a readcut.
inline tvx::chunking sizesof(const readcut& cut) { return {cut.blockbytes, cut.chunkbytes}; }

// Chunks of every size from one byte to a whole text of bytes bytes, in blocks of three
// chunks, on three threads: each line end of the text is a cut in turn.
std::vector<readcut> everycut(std::size_t bytes);

// text with each LF replaced by ends.
std::string withlineends(const std::string& text, const std::string& ends);

// Reads the pedigree file at path in default or yostra mode, with nefftr presence flags per
// individual, cut and parsed as cut says.
pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr = 0, const readcut& cut = {});

// Writes text to a new file and reads it as above.
pedresult readpedigree(const std::string& text, bool yostra, std::int32_t nefftr = 0);

// The model of the data-file cases. Data-file columns: animal 1, dam 2, herd 3 (read over),
// bw 4, ww 5. Effect-trait codes: 1 animal_bw, 2 dam_bw, 3 animal_ww; dam has no code with ww.
struct datamodel {
  tvx::datacolumns columns;
  tvx::typeefftrait efftrait;
};
datamodel makedatamodel();

}  // namespace tvxtest
