// The instruction file reader: the entry point the run driver calls, and the records and
// tables that later steps read.
//
// Keyword codes are fixed numbers (7 model, 24 pedfile, 25 datafile, 32 missing, 59 construct,
// 161 yostra, 168 yssnp, ...): later steps test them by number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/table2.h"

namespace tvx {

// The instruction file in memory as logical lines.
struct qvlinstrfile {
  std::int32_t nlines = 0;              // number of logical lines
  std::vector<std::int32_t> startpos;   // 1..nlines+1: 0-based offset of each line in data
  std::string data;                     // all characters of all logical lines, case as written
};

// The typed words of every logical line: element (k, i) is word k of line i.
struct arguments {
  std::int32_t nmax = 0;                // largest number of words on a line, plus 1
  std::vector<std::int32_t> n;          // 1..nlines: words per line
  table2<std::int32_t> argtype;         // word type
  table2<std::int32_t> argvalue;        // number, keyword code, delimiter number or list index
  table2<std::int32_t> firstpos;        // 1-based first column of the word
  table2<std::int32_t> lastpos;         // 1-based last column of the word
};

// The settings of the instruction file that later steps read.
struct typedirinformation {
  std::string pedfile = std::string(200, '\0');   // PEDFILE file name; all NUL when not given
  std::string datafile = std::string(200, '\0');  // DATAFILE file name
  std::string ermfile = std::string(200, '\0');   // ERMFILE file name
  std::vector<std::string> snpfiles;              // 1..: file name per SNP label number
  bool snpfilesallocated = false;                 // snpfiles exists
  float missingvalue = 0.0f;                      // missing-value code of the data file
  bool yostra = false;                            // run mode: keyword "yostra" used
};

extern typedirinformation dirinformation;

// qualisused[c]: keyword c stands as a later word of some logical line (c = 1..200).
extern std::vector<bool> qualisused;

// codename[c]: the keyword of code c as a 30-character text (c = 1..200).
extern std::vector<std::string> codename;

// Loads the instruction file named infile (100 characters), types its words, runs both
// passes over its sections and marks the keywords used. An error in the instruction file
// stops the run with the input-error report; a missing file is an input/output failure.
void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg);

}  // namespace tvx
