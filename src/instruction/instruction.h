// The instruction file reader: the entry point the run driver calls, and the records and
// tables that later steps read.
//
// Keyword codes are fixed numbers (7 model, 24 pedfile, 25 datafile, 32 missing, 59 construct,
// 161 yostra, 168 yssnp, ...): later steps test them by number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/table2.h"

namespace tvx {

// The instruction file in memory as logical lines.
struct qvlinstrfile {
  std::int32_t nlines = 0;              // number of logical lines
  std::vector<std::int32_t> startpos;   // 1..nlines+1: 0-based offset of each line in data
  std::string data;                     // all characters of all logical lines, case as written
};

// Word types in argtype. The term kinds 3, 4, 6 and 7 are written into the MODEL words
// after both passes.
constexpr std::int32_t argtype_integer = 0;
constexpr std::int32_t argtype_keyword = 1;
constexpr std::int32_t argtype_delimiter = 2;
constexpr std::int32_t argtype_intfield = 3;
constexpr std::int32_t argtype_realfield = 4;
constexpr std::int32_t argtype_real = 5;
constexpr std::int32_t argtype_tablename = 6;
constexpr std::int32_t argtype_alphafield = 7;
constexpr std::int32_t argtype_text = 9;

// Keyword codes that later steps test by number (keep in step with the keyword table).
constexpr std::int32_t kw_title = 2;
constexpr std::int32_t kw_model = 7;
constexpr std::int32_t kw_random = 9;
constexpr std::int32_t kw_combine = 12;
constexpr std::int32_t kw_pedfile = 24;
constexpr std::int32_t kw_datafile = 25;
constexpr std::int32_t kw_missing = 32;
constexpr std::int32_t kw_block = 43;
constexpr std::int32_t kw_g = 44;
constexpr std::int32_t kw_and = 47;
constexpr std::int32_t kw_weight = 54;
constexpr std::int32_t kw_ermfile = 58;
constexpr std::int32_t kw_construct = 59;
constexpr std::int32_t kw_ermpedfile = 61;
constexpr std::int32_t kw_snpfile = 69;
constexpr std::int32_t kw_snp = 79;
constexpr std::int32_t kw_traitebv = 97;
constexpr std::int32_t kw_yostra = 161;
constexpr std::int32_t kw_yssnp = 168;

// Delimiter numbers in argvalue: 1 "=", 2 "(", 3 ")", 4 "@", 5 "!", 6 "~", 7 ",", 8 "*".
constexpr std::int32_t delim_open = 2;
constexpr std::int32_t delim_close = 3;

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

// A field-name list: entries are references into the stored instruction file (logical line
// and 1-based first and last column of the name), numbered 1..n. In the counting pass the
// arrays are not allocated and n counts; between the passes they are allocated at that count.
struct nameslist {
  std::int32_t n = 0;
  bool allocated = false;
  std::vector<std::int32_t> line;      // 1..size
  std::vector<std::int32_t> firstpos;  // 1..size
  std::vector<std::int32_t> lastpos;   // 1..size
};

extern nameslist intname, realname, alphaname, pedname, ermname, ermpedname, snpname, regname,
    traitname, weightname, fixedname, randomname, covname, cvrtraitname;

// Section bookkeeping by keyword code 1..200 (index 0 unused).
extern std::vector<bool> cmdgiven;
extern std::vector<std::int32_t> cmdline, firstline, lastline;

// The index of the first entry of names whose text equals variablename without its trailing
// blanks (exact, case-sensitive); 0 when none.
std::int32_t findnamenumber(std::string_view variablename, const qvlinstrfile& instrfile,
                            const nameslist& names);

// The text of entry k of names, as written in the instruction file.
std::string nametext(const qvlinstrfile& instrfile, const nameslist& names, std::int32_t k);

// The text of word k of logical line iline as written; empty when the line has fewer words.
std::string wordtext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                     std::int32_t iline);

// Type and value of word k of line iline; 0 for a word the line does not have.
std::int32_t wordtype(const arguments& qvlarg, std::int32_t k, std::int32_t iline);
std::int32_t wordvalue(const arguments& qvlarg, std::int32_t k, std::int32_t iline);

// The input-error report on standard output; ends the run with exit status 1.
[[noreturn]] void rerror(std::string_view msg, std::string_view given, std::string_view theline,
                         std::int32_t iline);

// qualisused[c]: keyword c stands as a later word of some logical line (c = 1..200).
extern std::vector<bool> qualisused;

// codename[c]: the keyword of code c as a 30-character text (c = 1..200).
extern std::vector<std::string> codename;

// Loads the instruction file named infile (100 characters), types its words, runs both
// passes over its sections and marks the keywords used. An error in the instruction file
// stops the run with the input-error report; a missing file is an input/output failure.
void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg);

}  // namespace tvx
