// The label sections: SNPFILE and SNPPARFILE, REGFILE and REGPARFILE, read by one reader
// (readlabelsection) that the section's family of labels and tables parameterises; see
// sections.h.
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
#include "instruction/inputerror.h"
#include "instruction/numbers.h"
#include "instruction/sections.h"

namespace tvx {

namespace {

// One family of labels: its texts, and whether every file section makes its tables anew
// (else a later section keeps them and only grows them).
struct labelfamily {
  std::string_view prefix;
  std::string_view numbermsg, numberhint;
  std::string_view formatmsg, formathint;
  std::string_view warning;  // first text of the parameter-file warning
  bool remake;
};

constexpr labelfamily snpfamily{
    "snp",
    "Label in SNPFILE or SNPPARFILE sections does not contain a number",
    "Format is SNP<sequential number>",
    "Format of label in SNPFILE or SNPPARFILE sections is incorrect",
    "Format is SNP<sequential number>, for example snp01",
    " SNP parameter file specified for file with fixed SNP covariates! SNP parameter file ",
    false};

constexpr labelfamily regfamily{
    "reg",
    "Label in REGFILE or REGPARFILE sections does not contain a number",
    "Format is REG<sequential number>",
    "Format of label in REGFILE or REGPARFILE sections is incorrect",
    "Format is REG<sequential number>, for example REG01",
    " Covariate parameter file specified for file with fixed covariates! Covariate parameter file ",
    true};

constexpr std::size_t labeltextlength = 19;

// The label number of a label text that begins with the family's prefix; a text whose rest
// does not read as a whole number, and a number below 1, stop the run. A rest that begins
// with a slash ("snp/", "snp/5") gives no value and so reads as label number 0.
std::int32_t labelnumber(const labelfamily& fam, const std::string& label, std::int32_t i) {
  std::int32_t n = 0;
  if (readinteger(trimright(std::string_view(label).substr(fam.prefix.size())), n) == numread::bad)
    reportinputerror(fam.numbermsg, fam.numberhint, label, i);
  if (n < 1) reportinputerror(fam.formatmsg, fam.formathint, label, i);
  return n;
}

// First pass: checks the label lines from start on and returns the largest label number; last
// is the last label line (start - 1 when there is none).
std::int32_t checklabels(const instructionreader& r, const labelfamily& fam, std::int32_t start, std::int32_t& last) {
  std::int32_t nmax = 0, i = start;
  for (; i <= r.store.nlines; ++i) {
    const std::string label = shortfirstword(r, i);
    if (issectionname(label)) break;
    if (label.compare(0, fam.prefix.size(), fam.prefix) != 0)
      reportinputerror(fam.formatmsg, fam.formathint, label, i);
    nmax = std::max(nmax, labelnumber(fam, label, i));
  }
  last = std::max(i - 1, start - 1);
  return nmax;
}

// The type letter of the label in column col of row "regtype"; blank where the table has no
// such column.
char typeletter(const qualifiertable& q, std::int64_t col) {
  if (col < 1 || col > q.ncols) return ' ';
  return lowerascii(qualifiervalue(q, kw_regtype, static_cast<std::int32_t>(col)).substr(0, 1))[0];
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
void storefilelabels(const instructionreader& r, const labelfamily& fam, std::int32_t start, std::int32_t last,
                     filetables& t, std::int64_t coloffset) {
  std::int32_t k = 0;
  for (std::int32_t i = start; i <= last; ++i) {
    ++k;
    const std::int32_t n = labelnumber(fam, shortfirstword(r, i), i);
    if (haslabel(t.line2label, k)) setlabelvalue(t.line2label, k, n);
    const char type = typeletter(r.settings.qualifiervalues, coloffset + n);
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
    setlabelvalue(t.label, n, fixtext(fixtext(wordtext(r.store, r.words, 1, i), labeltextlength), labellength));
    setlabelvalue(t.files, n, wordtext(r.store, r.words, 2, i));
    setlabelvalue(t.incov, n, true);
  }
}

// Second pass over the label lines of a parameter-file section. Only a random label takes a
// parameter file; for any other the warning names the label.
void storeparlabels(const instructionreader& r, const labelfamily& fam, std::int32_t start, std::int32_t last,
                    partables& t) {
  for (std::int32_t i = start; i <= last; ++i) {
    const std::string label = shortfirstword(r, i);
    const std::int32_t n = labelnumber(fam, label, i);
    if (!haslabel(t.random, n) || !labelvalue(t.random, n)) {
      io::writefree(io::unit_warn, {fam.warning, label, " will be ignored."});
      continue;
    }
    setlabelvalue(t.parfiles, n, wordtext(r.store, r.words, 2, i));
    setlabelvalue(t.inpar, n, true);
  }
}

}  // namespace

void readlabelsection(instructionreader& r, std::int32_t sectionline, labelsection which) {
  instructionsettings& s = r.settings;
  const bool snp = which == labelsection::snpfile || which == labelsection::snpparfile;
  const bool files = which == labelsection::snpfile || which == labelsection::regfile;
  const labelfamily& fam = snp ? snpfamily : regfamily;
  // The first content line of a file section declares the ID field.
  const std::int32_t start = sectionline + (files ? 2 : 1);
  std::int32_t last = 0;
  const std::int32_t nmax = checklabels(r, fam, start, last);
  if (files) {
    filetables t = snp ? filetables{s.snpfiles, s.insnpcov, s.snplabel, s.snprandom, s.snphetero, s.snpline2label,
                                    s.snpparneeded, s.snpallhetero, &s.okforcalcsnpvar}
                       : filetables{s.regfiles, s.inregcov, s.reglabel, s.regrandom, s.reghetero, s.regline2label,
                                    s.regparneeded, s.regallhetero, nullptr};
    preparefiletables(t, nmax, fam.remake);
    if (!snp) {
      allocatelabels(s.ncovregfile, nmax, std::int32_t{0});
      allocatelabels(s.ncovregfilenew, nmax, std::int32_t{0});
    }
    // REG labels take their type letters after the SNP labels' columns.
    storefilelabels(r, fam, start, last, t, snp ? 0 : s.nsnplabel);
  } else {
    partables t = snp ? partables{s.snpparfiles, s.insnppar, s.snprandom}
                      : partables{s.regparfiles, s.inregpar, s.regrandom};
    prepareparameters(t, nmax, fam.remake);
    storeparlabels(r, fam, start, last, t);
  }
}

}  // namespace tvx
