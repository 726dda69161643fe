// The label sections: SNPFILE and SNPPARFILE (readsnplines), REGFILE and REGPARFILE
// (readreglines); see sections.h.
//
// A label line is "<prefix><n> <file>": the prefix "snp" or "reg" in any case followed
// directly by the label number n, a whole number of 1 or more, then the file name as written.
// The section's label lines run from its start line (the section line + 2 for SNPFILE and
// REGFILE, whose first content line declares the ID field, + 1 for the parameter-file
// sections) up to the first line whose first word is a section name.
//
// A first pass checks every label line and finds N, the largest label number; the second
// stores. The tables are indexed by label number 1..N; the SNP tables of an earlier SNPFILE
// section keep their entries' room and grow when a later section needs more, the REG tables
// are made anew by every section. A label line beyond the N-th has no line-to-label entry.
//
// A label's type letter is the first character of entry (75, column) of the qualifier table
// ("regtype"): column n for SNP labels, nsnplabel + n for REG labels. "r" or "h" makes the
// label random ("h" also heterogeneous), anything else fixed. A parameter file named for a
// fixed label, or for a label that no file section gave, is ignored with a warning.
#include <algorithm>
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/keywords.h"
#include "instruction/numbers.h"
#include "instruction/rerror.h"
#include "instruction/sections.h"
#include "instruction/settings.h"

namespace tvx {

namespace {

// The texts of one family of labels.
struct labelfamily {
  std::string_view prefix;
  std::string_view numbermsg, numberhint;
  std::string_view formatmsg, formathint;
  std::string_view warning;  // first text of the parameter-file warning
};

constexpr labelfamily snpfamily{
    "snp",
    "Label in SNPFILE or SNPPARFILE sections does not contain a number",
    "Format is SNP<sequential number>",
    "Format of label in SNPFILE or SNPPARFILE sections is incorrect",
    "Format is SNP<sequential number>, for example snp01",
    " SNP parameter file specified for file with fixed SNP covariates! SNP parameter file "};

constexpr labelfamily regfamily{
    "reg",
    "Label in REGFILE or REGPARFILE sections does not contain a number",
    "Format is REG<sequential number>",
    "Format of label in REGFILE or REGPARFILE sections is incorrect",
    "Format is REG<sequential number>, for example REG01",
    " Covariate parameter file specified for file with fixed covariates! Covariate parameter file "};

constexpr std::size_t labeltextlength = 19;

// Word 1 of line i cut to 19 characters and lower-cased.
std::string labeltext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t i) {
  return lowerascii(fixtext(wordtext(instrfile, qvlarg, 1, i), labeltextlength));
}

// The label number of a label text that begins with the family's prefix; a text whose rest
// does not read as a whole number, and a number below 1, stop the run. A rest that begins
// with a slash ("snp/", "snp/5") gives no value and so reads as label number 0.
std::int32_t labelnumber(const labelfamily& fam, const std::string& label, std::int32_t i) {
  std::int32_t n = 0;
  if (readinteger(trimright(std::string_view(label).substr(fam.prefix.size())), n) == numread::bad)
    rerror(fam.numbermsg, fam.numberhint, label, i);
  if (n < 1) rerror(fam.formatmsg, fam.formathint, label, i);
  return n;
}

// First pass: checks the label lines from start on and returns the largest label number; last
// is the last label line (start - 1 when there is none).
std::int32_t checklabels(const qvlinstrfile& instrfile, const arguments& qvlarg, const labelfamily& fam,
                         std::int32_t start, std::int32_t& last) {
  std::int32_t nmax = 0, i = start;
  for (; i <= instrfile.nlines; ++i) {
    const std::string label = labeltext(instrfile, qvlarg, i);
    if (issectionname(label)) break;
    if (label.compare(0, fam.prefix.size(), fam.prefix) != 0) rerror(fam.formatmsg, fam.formathint, label, i);
    nmax = std::max(nmax, labelnumber(fam, label, i));
  }
  last = std::max(i - 1, start - 1);
  return nmax;
}

// The type letter of the label in column col of row "regtype"; blank where the table has no
// such column.
char typeletter(std::int64_t col) {
  const qualifiertable& q = dirinformation.qualifier_values;
  if (col < 1 || col > q.ncols) return ' ';
  const char t = qualifiervalue(q, kw_regtype, static_cast<std::int32_t>(col))[0];
  return t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t;
}

// The tables one file section fills (the SNP or the REG ones).
struct filetables {
  labeltable<std::string>& files;
  labeltable<bool>& incov;
  labeltable<std::string>& label;
  labeltable<bool>& random;
  labeltable<bool>& hetero;
  labeltable<std::int32_t>& line2label;
  bool& parneeded;
  bool& allhetero;
  bool* okforcalc;  // SNP only
};

// The tables one parameter-file section fills.
struct partables {
  labeltable<std::string>& parfiles;
  labeltable<bool>& inpar;
  labeltable<bool>& random;  // of the file section
};

// Makes the tables with nmax entries, or, when remake is false and they exist, keeps them
// and only grows them to nmax; then clears them (the labels keep their text).
void preparefiletables(filetables& t, std::int32_t nmax, bool remake) {
  const std::string blankname(filenamelength, ' ');
  const bool make = remake || !t.files.allocated;
  const std::int32_t size = make ? nmax : std::max(t.files.size, nmax);
  auto ready = [&](auto& table, const auto& blank) {
    if (make)
      allocatelabels(table, size, blank);
    else
      table.size = size;
  };
  ready(t.files, blankname);
  ready(t.incov, false);
  ready(t.label, std::string(labellength, ' '));
  ready(t.random, false);
  ready(t.hetero, false);
  ready(t.line2label, std::int32_t{0});
  clearlabels(t.files);
  clearlabels(t.incov);
  clearlabels(t.random);
  clearlabels(t.hetero);
  clearlabels(t.line2label);
  t.parneeded = false;
  t.allhetero = true;
  if (t.okforcalc != nullptr) *t.okforcalc = true;
}

void prepareparameters(partables& t, std::int32_t nmax, bool remake) {
  const bool make = remake || !t.parfiles.allocated;
  if (make) {
    allocatelabels(t.parfiles, nmax, std::string(filenamelength, ' '));
    allocatelabels(t.inpar, nmax, false);
  } else {
    t.parfiles.size = std::max(t.parfiles.size, nmax);
    t.inpar.size = t.parfiles.size;
  }
  clearlabels(t.parfiles);
  clearlabels(t.inpar);
}

// Second pass over the label lines start..last of a file section; coloffset places the
// labels' type letters in row "regtype".
void storefilelabels(const qvlinstrfile& instrfile, const arguments& qvlarg, const labelfamily& fam,
                     std::int32_t start, std::int32_t last, filetables& t, std::int64_t coloffset) {
  std::int32_t k = 0;
  for (std::int32_t i = start; i <= last; ++i) {
    ++k;
    const std::int32_t n = labelnumber(fam, labeltext(instrfile, qvlarg, i), i);
    if (haslabel(t.line2label, k)) setlabelvalue(t.line2label, k, n);
    const char type = typeletter(coloffset + n);
    if (type == 'r' || type == 'h') {
      setlabelvalue(t.random, n, true);
      t.parneeded = true;
      if (type == 'h') {
        setlabelvalue(t.hetero, n, true);
        if (t.okforcalc != nullptr) *t.okforcalc = false;
      } else {
        t.allhetero = false;
      }
    } else {
      t.allhetero = false;
    }
    setlabelvalue(t.label, n, fixtext(fixtext(wordtext(instrfile, qvlarg, 1, i), labeltextlength), labellength));
    setlabelvalue(t.files, n, wordtext(instrfile, qvlarg, 2, i));
    setlabelvalue(t.incov, n, true);
  }
}

// Second pass over the label lines of a parameter-file section. Only a random label takes a
// parameter file; for any other the warning names the label.
void storeparlabels(const qvlinstrfile& instrfile, const arguments& qvlarg, const labelfamily& fam,
                    std::int32_t start, std::int32_t last, partables& t) {
  for (std::int32_t i = start; i <= last; ++i) {
    const std::string label = labeltext(instrfile, qvlarg, i);
    const std::int32_t n = labelnumber(fam, label, i);
    if (!haslabel(t.random, n) || !labelvalue(t.random, n)) {
      io::writefree(io::unit_warn, {fam.warning, label, " will be ignored."});
      continue;
    }
    setlabelvalue(t.parfiles, n, wordtext(instrfile, qvlarg, 2, i));
    setlabelvalue(t.inpar, n, true);
  }
}

}  // namespace

void readsnplines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t line,
                  std::string_view ftype) {
  typedirinformation& d = dirinformation;
  const bool files = ftype == "snp";
  const std::int32_t start = line + (files ? 2 : 1);
  std::int32_t last = 0;
  const std::int32_t nmax = checklabels(instrfile, qvlarg, snpfamily, start, last);
  if (files) {
    filetables t{d.snpfiles, d.insnpcov, d.snplabel, d.snprandom, d.snphetero, d.snpline2label,
                 d.snpparneeded, d.snpallhetero, &d.okforcalcsnpvar};
    preparefiletables(t, nmax, false);
    storefilelabels(instrfile, qvlarg, snpfamily, start, last, t, 0);
  } else {
    partables t{d.snpparfiles, d.insnppar, d.snprandom};
    prepareparameters(t, nmax, false);
    storeparlabels(instrfile, qvlarg, snpfamily, start, last, t);
  }
}

void readreglines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t line,
                  std::string_view ftype) {
  typedirinformation& d = dirinformation;
  const bool files = ftype == "reg";
  const std::int32_t start = line + (files ? 2 : 1);
  std::int32_t last = 0;
  const std::int32_t nmax = checklabels(instrfile, qvlarg, regfamily, start, last);
  if (files) {
    filetables t{d.regfiles, d.inregcov, d.reglabel, d.regrandom, d.reghetero, d.regline2label,
                 d.regparneeded, d.regallhetero, nullptr};
    preparefiletables(t, nmax, true);
    allocatelabels(d.ncovregfile, nmax, std::int32_t{0});
    allocatelabels(d.ncovregfilenew, nmax, std::int32_t{0});
    storefilelabels(instrfile, qvlarg, regfamily, start, last, t, d.nsnplabel);
  } else {
    partables t{d.regparfiles, d.inregpar, d.regrandom};
    prepareparameters(t, nmax, true);
    storeparlabels(instrfile, qvlarg, regfamily, start, last, t);
  }
}

}  // namespace tvx
