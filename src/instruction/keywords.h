// The keyword vocabulary (keyword codes and section names) and the section bookkeeping by
// keyword code.
//
// Every keyword has a fixed code 1..200; 188 codes are in use and the codes 176-180, 186,
// 187 and 196-200 hold no keyword. The 24 section names have the section numbers 1-18 and
// 20-25 (19 is empty). Both tables are constant, built in at compile time. Later steps test
// keyword codes by number, so the numbering, gaps included, is part of the program's
// interface: keep the kw_* constants below in step with the table in keywords.cpp.
//
// Entry points: keywordname, sectionname, findcode (lookup in either table), keywordcode
// (keyword lookup in one call), issectionname; the records keywordflags and sectionbook.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

constexpr std::int32_t ncodes = 200;       // keyword codes and section numbers run 1..200
constexpr std::int32_t nkeywords = 188;    // codes that hold a keyword
constexpr std::int32_t nsectionnames = 24;
constexpr std::size_t keywordlength = 30;  // longest name a lookup can find; printed width

// Keyword codes that later steps test by number (keep in step with the keyword table).
constexpr std::int32_t kw_title = 2;
constexpr std::int32_t kw_model = 7;
constexpr std::int32_t kw_random = 9;
constexpr std::int32_t kw_combine = 12;
constexpr std::int32_t kw_cvrtable = 13;
constexpr std::int32_t kw_tmpdir = 19;
constexpr std::int32_t kw_precon = 22;
constexpr std::int32_t kw_pedfile = 24;
constexpr std::int32_t kw_datafile = 25;
constexpr std::int32_t kw_parfile = 26;
constexpr std::int32_t kw_resfile = 31;
constexpr std::int32_t kw_missing = 32;
constexpr std::int32_t kw_regfile = 36;
constexpr std::int32_t kw_regparfile = 39;
constexpr std::int32_t kw_block = 43;
constexpr std::int32_t kw_g = 44;
constexpr std::int32_t kw_cvmatrix = 45;
constexpr std::int32_t kw_and = 47;
constexpr std::int32_t kw_end = 49;
constexpr std::int32_t kw_solving = 52;
constexpr std::int32_t kw_weight = 54;
constexpr std::int32_t kw_ermfile = 58;
constexpr std::int32_t kw_construct = 59;
constexpr std::int32_t kw_ermpedfile = 61;
constexpr std::int32_t kw_snpfile = 69;
constexpr std::int32_t kw_snpparfile = 70;
constexpr std::int32_t kw_regtype = 75;
constexpr std::int32_t kw_snp = 79;
constexpr std::int32_t kw_traitebv = 97;
constexpr std::int32_t kw_inbrfile = 104;
constexpr std::int32_t kw_impfile = 110;
constexpr std::int32_t kw_withinbl = 116;
constexpr std::int32_t kw_acrossbl = 117;
constexpr std::int32_t kw_dhfile = 121;
constexpr std::int32_t kw_varmodel = 132;
constexpr std::int32_t kw_yostra = 161;
constexpr std::int32_t kw_yssnp = 168;
constexpr std::int32_t kw_tessivondra = 195;

// A flag per keyword code 1..200 (element 0 unused), such as the keywords used on the lines.
using keywordflags = std::array<bool, ncodes + 1>;

// Section bookkeeping by keyword code, kept by the section walk: whether a section line with
// that keyword occurs, its section line and its last content line (of the last occurrence
// when a keyword repeats; 0 when none).
struct sectionbook {
  keywordflags given{};
  std::array<std::int32_t, ncodes + 1> line{};       // the section line
  std::array<std::int32_t, ncodes + 1> firstline{};  // the section line as well
  std::array<std::int32_t, ncodes + 1> lastline{};   // the section's last content line
};

// The keyword of code (1..200) in lower case; empty for a code without a keyword and for a
// number outside 1..200.
std::string_view keywordname(std::int32_t code);

// The section name of section number (1..200) in lower case; empty for the numbers without a
// name.
std::string_view sectionname(std::int32_t number);

// Which table a code lookup searches.
enum class codetable { keywords, sections };

// How a code lookup ended.
enum class lookupresult {
  found,     // code holds the number of the first equal slot
  toolong,   // the name has more than 30 characters (without trailing blanks)
  notfound,  // no slot holds the name
};

struct codelookup {
  lookupresult result = lookupresult::notfound;
  std::int32_t code = 0;  // 0 unless found
};

// Looks name up, without its trailing blanks, exactly and case-sensitively in one table. A
// blank name matches no slot.
codelookup findcode(std::string_view name, codetable table);

// The keyword code of name, 0 when it is no keyword.
std::int32_t keywordcode(std::string_view name);

// True when name, without trailing blanks, is one of the 24 section names.
bool issectionname(std::string_view name);

}  // namespace tvx
