// The two passes over the sections of the instruction file, and what they run.
//
// getpar gives the settings their starting values and runs the section walk twice: the
// counting pass, in which the content-line interpreter only counts, and the storing pass,
// in which it stores and the section actions run. No pass number is passed: the walk knows
// the storing pass by the qualifier table being allocated (the sizing step allocates it at
// the end of the counting pass), the content-line interpreter by its list being allocated
// (getpar allocates every list between the passes).
//
// A section line is a logical line whose first word is a keyword; inside a multi-line
// section (MODEL, PEDFILE, DATAFILE, PARFILE, RESFILE, REGFILE, ERMFILE) only a line whose
// first word is one of the 24 section names opens a new section. Every other line is a
// content line of the section above it. The section actions run only when the file ends
// with a section line (normally END), since only then does the sizing step run.
//
// Entry points:
//   passes.cpp          getpar, allocatelists, storeusequalifiers
//   sectionwalk.cpp     readcommandlines, getmaxnumbervariables
//   sectionactions.cpp  commandactions, read_lines, pedigree_lines, cvlines
//   labelsections.cpp   readsnplines, readreglines
//   reader.cpp          setnames
// Every error stops the run with the input-error report (exit status 1). Warnings go to the
// warning file "fort.9", created by the first one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "instruction/store.h"
#include "instruction/words.h"

namespace tvx {

// Starting values of the settings, the counting pass, the allocation of the field-name lists
// and the tables built from content lines at their counted sizes, the storing pass, and the
// marks of the keywords used. Once per run.
void getpar(const qvlinstrfile& instrfile, const arguments& qvlarg);

// Between the passes: allocates every field-name list (alphaname only when it counted a
// field), covname at the count of realname, cvrtraitname at nocvrtrait, datcoltrait (real
// fields x all data fields) and combinations (COMBINE lines x traits + 1) from the counts of
// the counting pass, every entry 0, and sets the list counts and numcomb back to 0.
void allocatelists();

// Marks in qualisused every keyword that stands as the second or a later word of a line.
void storeusequalifiers(const qvlinstrfile& instrfile, const arguments& qvlarg);

// One pass over all logical lines: section bookkeeping, content lines to the content-line
// interpreter and the MODEL weight checks, section lines to the section actions (storing
// pass), and the sizing step at the last line of the counting pass when that is a section line.
void readcommandlines(const qvlinstrfile& instrfile, const arguments& qvlarg);

// The sizing step: the widest line, the largest SNP and REG label numbers and the number of
// traits give the column count of the qualifier table, which it allocates blank.
void getmaxnumbervariables(const qvlinstrfile& instrfile, const arguments& qvlarg);

// The action of the section line iline (held in origline, first word lower-cased) whose
// keyword code is nowcmd: its file name or setting, its checks and its pre-scans.
void commandactions(const qvlinstrfile& instrfile, const std::string& origline, std::int32_t nowcmd,
                    std::int32_t iline, const arguments& qvlarg);

// The name-length pre-scan of the section whose section line is ifirstline: first words of
// more than 19 characters stop the run; in PEDFILE and DATAFILE sections a first word of
// more than 8 characters draws a warning.
void read_lines(const qvlinstrfile& instrfile, std::int32_t ifirstline, const arguments& qvlarg,
                std::int32_t nowcmd);

// Adds the content lines of the PEDFILE section whose section line is ln to no_ped_col.
void pedigree_lines(const qvlinstrfile& instrfile, std::int32_t ln, const arguments& qvlarg);

// Appends the first word of every content line of the CVMATRIX section whose section line is
// ln to cvmatrixfiles and adds their number to nocv.
void cvlines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t ln);

// The label sections: the SNPFILE ("snp") and SNPPARFILE ("par") sections, the REGFILE
// ("reg") and REGPARFILE ("rgp") sections whose section line is line. Malformed labels stop
// the run; a parameter file of a fixed label draws a warning.
void readsnplines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t line,
                  std::string_view ftype);
void readreglines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t line,
                  std::string_view ftype);

// Requires a MODEL section and has the content-line interpreter type its words.
void setnames(const qvlinstrfile& instrfile, arguments& qvlarg);

}  // namespace tvx
