// The keyword vocabulary and the section bookkeeping by keyword code.
//
// Every keyword has a fixed code 1..200, its slot in codename; 188 slots are in use and the
// codes 176-180, 186, 187 and 196-200 hold no keyword. The 24 section names stand in
// sectionname at section numbers 1-18 and 20-25 (19 is empty). Later steps test keyword codes
// by number, so the numbering, gaps included, is part of the program's interface: keep the
// kw_* constants below in step with the table in keywords.cpp.
//
// Entry points: assignkeywords (fills the two tables; called once before any lookup),
// getcode (lookup in either table), keywordcode (keyword lookup in one call).
// Tables indexed by keyword code have 201 elements; element 0 is unused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

constexpr std::int32_t ncodes = 200;       // slots of codename and sectionname
constexpr std::int32_t nkeywords = 188;    // slots of codename in use
constexpr std::int32_t nsectionnames = 24;
constexpr std::size_t keywordlength = 30;  // width of a slot's text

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

// codename[c]: the keyword of code c in lower case as a 30-character text; all blanks for a
// code without a keyword.
extern std::vector<std::string> codename;

// sectionname[s]: the section name of section number s as a 30-character text; blanks for
// the section numbers without a name.
extern std::vector<std::string> sectionname;

// delimiter[d]: the one-character delimiter of number d = 1..8 ("=()@!~,*"); element 0 unused.
extern const char delimiter[9];

// Section bookkeeping by keyword code, kept by the section walk: the section occurs, its
// section line, and its last content line (the last occurrence when a keyword repeats).
extern std::vector<bool> cmdgiven;
extern std::vector<std::int32_t> cmdline, firstline, lastline;

// qualisused[c]: keyword c stands as the second or a later word of some logical line.
extern std::vector<bool> qualisused;

// Sets every slot of sectionname to blanks and writes the section names and the keywords
// into sectionname and codename at their numbers.
void assignkeywords();

// getcode results in ierr.
constexpr std::int32_t getcode_found = 0;
constexpr std::int32_t getcode_toolong = 1;
constexpr std::int32_t getcode_notfound = 2;

// Looks cname up, without its trailing blanks, exactly and case-sensitively: in sectionname
// when ierr is 1 on entry, else in codename. On return codenumber is the number of the first
// equal slot (0 when none) and ierr is 0 (found), 1 (cname longer than 30 characters) or 2
// (not found). A blank name matches no slot. Callers that call again with the same ierr
// variable must set it before every call.
void getcode(std::string_view cname, std::int32_t& codenumber, std::int32_t& ierr);

// The keyword code of cname (keyword table), 0 when it is no keyword.
std::int32_t keywordcode(std::string_view cname);

// True when cname, without trailing blanks, is one of the 24 section names.
bool issectionname(std::string_view cname);

}  // namespace tvx
