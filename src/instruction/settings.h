// The settings record of the instruction file: file names, switches, counts, the qualifier
// table, the label tables and the tables built from content lines.
//
// A new record holds the values a file without the sections that set them gives: every
// number 0 (numtraitgroups 1), every flag false, every table empty, and every file-name field
// 200 NUL characters, no name, which is not the same as blank, except resfile and tablefile
// (blank) and tmpdir ("."). The section actions, label sections and content lines fill the
// rest. Later steps read pedfile, datafile, ermfile and snpfiles.
//
// Dynamic lists are indexed from 1 (element 0 unused); a label table that may be tested for
// existence carries an "allocated" flag, since made with no entries differs from never made.
// The qualifier table, the label tables and the tables of the content lines are sparse: their
// extents follow the largest label number or the counts of fields, traits and lines, their
// memory only the entries set.
//
// Entry points: nofilename, sizequalifiers, qualifiervalue, setqualifiervalue, and for the
// label tables allocatelabels, clearlabels, labelvalue, setlabelvalue, haslabel.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/stops.h"
#include "records/sparsetable2.h"
#include "records/table1.h"

namespace tvx {

constexpr std::size_t filenamelength = 200;   // file-name fields: padded to it, never cut
constexpr std::size_t qualifierlength = 19;   // entries of the qualifier table
constexpr std::size_t labellength = 25;       // snplabel and reglabel entries

// A file-name field that holds no name: 200 NUL characters.
std::string nofilename();

// A blank file-name field, and one that holds ".", the working directory.
std::string blankfilename();
std::string currentdirectory();

// The qualifier table: a 19-character text per keyword code (row 1..200) and column
// (1..ncols), blank unless set. Only entries that were set are held, so a wide table costs
// nothing. It has no column until the sizing step at the end of the counting pass.
struct qualifiertable {
  std::int32_t ncols = 0;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> entries;  // (row, column) -> text
};

// Gives t ncols columns, every entry blank.
void sizequalifiers(qualifiertable& t, std::int32_t ncols);

// Entry (row, col) of t: its text, or 19 blanks when never set. An entry outside 1..200 x
// 1..ncols is an internal error.
std::string qualifiervalue(const qualifiertable& t, std::int32_t row, std::int32_t col);

// Sets entry (row, col) of t to text, cut or blank-padded to 19 characters; same limits.
void setqualifiervalue(qualifiertable& t, std::int32_t row, std::int32_t col, std::string_view text);

// A table by label number 1..size, as the label sections fill it. Only entries that were set
// are held, every other entry reads as the table's blank value, so the size follows the
// largest label number without costing memory for the labels that are not there.
template <class T>
struct labeltable {
  bool allocated = false;
  std::int32_t size = 0;
  T blank{};
  std::map<std::int32_t, T> entries;
};

// Makes t with size entries (none when size <= 0), every one blank.
template <class T>
void allocatelabels(labeltable<T>& t, std::int32_t size, const T& blank) {
  t.allocated = true;
  t.size = size > 0 ? size : 0;
  t.blank = blank;
  t.entries.clear();
}

// Sets every entry of t back to its blank value; the size stays.
template <class T>
void clearlabels(labeltable<T>& t) {
  t.entries.clear();
}

// Entry n of t. An entry outside 1..size or an unallocated table is an internal error.
template <class T>
const T& labelvalue(const labeltable<T>& t, std::int32_t n) {
  if (!t.allocated || n < 1 || n > t.size)
    internalerror("label table entry " + std::to_string(n) + " outside 1.." + std::to_string(t.size));
  auto it = t.entries.find(n);
  return it == t.entries.end() ? t.blank : it->second;
}

// Sets entry n of t; same limits as labelvalue.
template <class T>
void setlabelvalue(labeltable<T>& t, std::int32_t n, const T& value) {
  if (!t.allocated || n < 1 || n > t.size)
    internalerror("label table entry " + std::to_string(n) + " outside 1.." + std::to_string(t.size));
  t.entries[n] = value;
}

// True when t exists and has an entry n.
template <class T>
bool haslabel(const labeltable<T>& t, std::int32_t n) {
  return t.allocated && n >= 1 && n <= t.size;
}

struct instructionsettings {
  // File names, second word of their section lines as written, whole and blank-padded to
  // 200 characters (no name: all NUL).
  std::string pedfile = nofilename();     // PEDFILE: the pedigree file
  std::string datafile = nofilename();    // DATAFILE: the data file
  std::string ermfile = nofilename();     // ERMFILE: the genotype file unless "yssnp" is used
  std::string ermpedfile = nofilename();  // ERMPEDFILE
  std::string parfile = nofilename();     // PARFILE
  std::string resfile = blankfilename();  // RESFILE, only from a section line of two words
  std::string tablefile = blankfilename();  // CVRTABLE
  std::string tmpdir = currentdirectory();  // TMPDIR
  std::string inbrfile = nofilename();    // INBRFILE
  std::string impfile = nofilename();     // IMPFILE
  std::string dhfile = nofilename();      // DHFILE

  // Switches and counts of the section actions.
  std::int32_t titlestart = 0;  // TITLE: first column of the title
  bool noprecon = false;        // PRECON: preconditioner type "n"
  bool extrelmat = false;       // ERMFILE section given
  bool noermfilespec = false;   // ERMFILE section line without a file name
  bool useinbr = false;         // INBRFILE section given
  bool doublehaploids = false;  // DHFILE section given
  bool regfilesused = false;    // REGFILE section given
  bool snpreg = false;          // SNPFILE section given
  std::int32_t npedcolumns = 0;  // content lines of the PEDFILE sections
  table1<std::string> cvmatrixfiles;  // 1..: first word of each CVMATRIX content line

  // Counts and tables of the content lines.
  std::int32_t numcomb = 0;               // COMBINE content lines (row of the current one)
  sparsetable2<std::int32_t> combinations;  // numcomb x (traits + 1): effect number, trait numbers
  sparsetable2<std::int32_t> datcoltrait;   // traits x data columns: column is a term of the trait
  table1<std::int32_t> pedfieldtype;      // 1..nlines: PEDFILE field type (1 integer, 2 alpha)
  std::int32_t ntraitebv = 0;             // TRAITEBV content lines (counting pass)
  std::int32_t nand = 0;                  // keywords "and" on MODEL content lines (counting pass)
  std::int32_t numtraitgroups = 1;        // largest trait-group number of the MODEL section
  std::int32_t intrownumber = 0;          // line of the last DATAFILE field of type integer
  std::int32_t realrownumber = 0;         // line of the last DATAFILE field of type real
  std::int32_t alpharownumber = 0;        // line of the last DATAFILE field of type alphanumeric

  // The qualifier table and the label counts of the sizing step.
  qualifiertable qualifiervalues;  // by keyword code and position or label number
  std::int32_t maxnumberargm = 0;  // columns of qualifiervalues
  std::int32_t nsnplabel = 0;      // largest label number of the last SNPFILE section scanned
  std::int32_t nreglabel = 0;      // largest label number of the last REGFILE section scanned

  // SNPFILE / SNPPARFILE label tables, by label number 1..N (N: largest label number).
  labeltable<std::string> snpfiles;      // file name of label n as written (blank when none)
  labeltable<bool> insnpcov;             // label n has a file
  labeltable<std::string> snplabel;      // label word as written (25 characters)
  labeltable<bool> snprandom;            // type letter "r" or "h"
  labeltable<bool> snphetero;            // type letter "h"
  labeltable<std::int32_t> snpline2label;  // by label line k: its label number
  labeltable<std::string> snpparfiles;   // parameter file of label n as written (blank when none)
  labeltable<bool> insnppar;             // label n has a parameter file
  bool snpallhetero = false;             // every label of the section has type "h"
  bool snpparneeded = false;             // some label of the section is random
  bool okforcalcsnpvar = false;          // no label of the section has type "h"

  // REGFILE / REGPARFILE label tables, the twins of the SNP ones.
  labeltable<std::string> regfiles;
  labeltable<bool> inregcov;
  labeltable<std::string> reglabel;
  labeltable<bool> regrandom;
  labeltable<bool> reghetero;
  labeltable<std::int32_t> regline2label;
  labeltable<std::int32_t> ncovregfile;     // made with the REG tables; holds nothing
  labeltable<std::int32_t> ncovregfilenew;  // made with the REG tables; holds nothing
  labeltable<std::string> regparfiles;
  labeltable<bool> inregpar;
  bool regallhetero = false;
  bool regparneeded = false;
};

}  // namespace tvx
