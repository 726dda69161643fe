// The section actions (sectionaction) and the section pre-scans (checknamelengths,
// countpedigreecolumns, readcvmatrixfiles); see sections.h.
//
// The actions run in the storing pass only, once per section line in line order, before the
// walk reaches that section's content lines. The section bookkeeping already holds every
// section of the file then, so a combination check sees sections that come later as well.
//
// A pre-scan visits the lines after its section line up to, not including, the first line
// whose short first word (cut to 19 characters, lower-cased) is a section name. Outside the
// multi-line sections this can run past where the walk ends the section, which ends at any
// keyword-first line.
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/inputerror.h"
#include "instruction/sections.h"

namespace tvx {

namespace {

constexpr std::size_t namelength = 19;  // longest name a content line may declare
constexpr std::size_t shortname = 8;    // longer PEDFILE and DATAFILE names draw a warning

// Word 2 of the section line as a file-name field: the whole word, blank-padded to 200.
std::string filenameword(std::string_view line, const wordtable& words, std::int32_t iline) {
  return padtext(wordin(line, words, 2, iline), filenamelength);
}

// Stops the run when the section line has no second word.
void filenamecheck(std::string_view line, const wordtable& words, std::int32_t iline, std::string_view msg,
                   std::string_view theline = "") {
  if (wordcount(words, iline) < 2) reportinputerror(msg, line, theline, iline);
}

// Stops the run when the section with keyword code other occurs anywhere in the file.
void combinationcheck(const sectionbook& sections, std::string_view line, std::int32_t iline, std::int32_t other,
                      std::string_view msg) {
  if (sections.given[other]) reportinputerror(msg, line, "", iline);
}

// The last line a pre-scan of the section whose section line is sectionline visits.
std::int32_t prescanend(const instructionreader& r, std::int32_t sectionline) {
  std::int32_t i = sectionline + 1;
  while (i <= r.store.nlines && !issectionname(shortfirstword(r, i))) ++i;
  return i - 1;
}

// The preconditioner type of a PRECON line: n (none), b (block diagonal) or d (diagonal).
void preconrule(instructionreader& r, std::string_view line, std::int32_t iline) {
  instructionsettings& s = r.settings;
  if (wordcount(r.words, iline) < 2 || wordat(r.words, 2, iline).kind == wordkind::delimiter) {
    s.noprecon = false;
    return;
  }
  const std::string type = lowerascii(fixtext(wordin(line, r.words, 2, iline), 25));
  s.noprecon = trimright(type) == "n";
  if (s.noprecon) return;
  if (trimright(type) != "b" && trimright(type) != "d")
    reportinputerror("No valid type of preconditioner!", line, " Use n (no), b (block diagonal) or d (diagonal)",
                     iline);
  for (std::int32_t row : {kw_withinbl, kw_acrossbl})
    if (isblank(qualifiervalue(s.qualifiervalues, row, 1))) setqualifiervalue(s.qualifiervalues, row, 1, type);
}

// An ERMFILE line names the genotype file, unless it has no second word or that word is a
// delimiter; without a second word its content lines get no name-length pre-scan.
void ermfilerule(instructionreader& r, std::string_view line, std::int32_t iline) {
  instructionsettings& s = r.settings;
  s.extrelmat = true;
  if (wordcount(r.words, iline) < 2) {
    s.noermfilespec = true;
    return;
  }
  checknamelengths(r, iline, kw_ermfile);
  if (wordat(r.words, 2, iline).kind == wordkind::delimiter)
    s.noermfilespec = true;
  else
    s.ermfile = filenameword(line, r.words, iline);
}

}  // namespace

std::string shortfirstword(const instructionreader& r, std::int32_t iline) {
  return lowerascii(fixtext(wordtext(r.store, r.words, 1, iline), namelength));
}

void sectionaction(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section) {
  instructionsettings& s = r.settings;
  const wordtable& words = r.words;
  auto prescan = [&] { checknamelengths(r, iline, section); };
  switch (section) {
    case kw_title:
      if (wordcount(words, iline) < 2) reportinputerror("Section TITLE found", "no title in directive", line, iline);
      s.titlestart = wordat(words, 2, iline).firstpos;
      break;
    case kw_model:
    case kw_combine:
    case kw_solving:
      prescan();
      break;
    case kw_cvrtable:
      filenamecheck(line, words, iline, "No file name given for covariable table file");
      s.tablefile = filenameword(line, words, iline);
      prescan();
      break;
    case kw_tmpdir:
      filenamecheck(line, words, iline, "No directory given for tmpdir");
      s.tmpdir = filenameword(line, words, iline);
      break;
    case kw_precon:
      preconrule(r, line, iline);
      prescan();
      break;
    case kw_pedfile:
      filenamecheck(line, words, iline, "No file name given for pedigree file");
      s.pedfile = filenameword(line, words, iline);
      prescan();
      countpedigreecolumns(r, iline);
      break;
    case kw_datafile:
      filenamecheck(line, words, iline, "No file name given for data file");
      s.datafile = filenameword(line, words, iline);
      prescan();
      break;
    case kw_parfile:
      filenamecheck(line, words, iline, "No file name given for par file");
      s.parfile = filenameword(line, words, iline);
      break;
    case kw_resfile:
      filenamecheck(line, words, iline, "No file name given for residual variance file", "RESFILE");
      if (wordcount(words, iline) == 2) s.resfile = filenameword(line, words, iline);
      break;
    case kw_regfile:
      s.regfilesused = true;
      prescan();
      readlabelsection(r, iline, labelsection::regfile);
      break;
    case kw_regparfile:
      prescan();
      readlabelsection(r, iline, labelsection::regparfile);
      break;
    case kw_cvmatrix:
      readcvmatrixfiles(r, iline);
      prescan();
      break;
    case kw_end:
    case kw_traitebv:
      break;
    case kw_ermfile:
      ermfilerule(r, line, iline);
      break;
    case kw_ermpedfile:
      combinationcheck(r.sections, line, iline, kw_pedfile,
                       "ERROR: ERMPEDFILE cannot be used in combination with PEDFILE! ");
      combinationcheck(r.sections, line, iline, kw_cvmatrix,
                       "ERROR: ERMPEDFILE cannot be used in combination with CVMATRIX! ");
      filenamecheck(line, words, iline, "ERROR: No file name given for ERM pedigree file");
      prescan();
      s.ermpedfile = filenameword(line, words, iline);
      break;
    case kw_snpfile:
      combinationcheck(r.sections, line, iline, kw_cvmatrix, "SNPFILE cannot be used in combination with CVMATRIX! ");
      s.snpreg = true;
      prescan();
      readlabelsection(r, iline, labelsection::snpfile);
      break;
    case kw_snpparfile:
      readlabelsection(r, iline, labelsection::snpparfile);
      prescan();
      break;
    case kw_inbrfile:
      filenamecheck(line, words, iline, "ERROR: No file name given for file with inbreeding coefficients");
      prescan();
      s.inbrfile = filenameword(line, words, iline);
      s.useinbr = true;
      break;
    case kw_impfile:
      filenamecheck(line, words, iline,
                    "ERROR: No file name given for file with observed (0) or imputed (1) genotypes");
      prescan();
      s.impfile = filenameword(line, words, iline);
      break;
    case kw_dhfile:
      filenamecheck(line, words, iline, "ERROR: No file name given for file with double haploids");
      prescan();
      s.dhfile = filenameword(line, words, iline);
      s.doublehaploids = true;
      break;
    default:
      reportinputerror("Invalid command ", wordin(line, words, 1, iline), line, iline);
  }
}

void checknamelengths(const instructionreader& r, std::int32_t sectionline, std::int32_t section) {
  for (std::int32_t i = sectionline + 1; i <= r.store.nlines; ++i) {
    const std::string word = wordtext(r.store, r.words, 1, i);
    if (word.size() > namelength)
      reportinputerror("Name of column or file is too long, name must not exceed 19 characters!", word, "", i);
    const std::string name = shortfirstword(r, i);
    if (issectionname(name)) return;
    if ((section == kw_pedfile || section == kw_datafile) && word.size() > shortname) {
      const std::string warning = "WARNING: the name " + std::string(trimright(name)) +
                                  " has more than 8 characters; only " + name.substr(0, shortname) + " is used";
      io::writefree(io::unit_screen, {warning});
      io::writefree(io::unit_warn, {warning});
    }
  }
}

void countpedigreecolumns(instructionreader& r, std::int32_t sectionline) {
  r.settings.npedcolumns += prescanend(r, sectionline) - sectionline;
}

void readcvmatrixfiles(instructionreader& r, std::int32_t sectionline) {
  const std::int32_t last = prescanend(r, sectionline);
  // A second CVMATRIX section adds its own lines after those of the first.
  std::vector<std::string>& files = r.settings.cvmatrixfiles.values;
  if (files.empty()) files.emplace_back();
  for (std::int32_t i = sectionline + 1; i <= last; ++i) files.push_back(wordtext(r.store, r.words, 1, i));
}

}  // namespace tvx
