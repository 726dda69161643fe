// The section actions (commandactions) and the section pre-scans (read_lines,
// pedigree_lines, cvlines); see sections.h.
//
// The actions run in the storing pass only, once per section line in line order, before the
// walk reaches that section's content lines. cmdgiven already holds every section of the
// file then, so a combination check sees sections that come later as well.
//
// A pre-scan visits the lines after its section line up to, not including, the first line
// whose first word (cut to 19 characters, lower-cased) is a section name. Outside the
// multi-line sections this can run past where the walk ends the section, which ends at any
// keyword-first line.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/keywords.h"
#include "instruction/rerror.h"
#include "instruction/sections.h"
#include "instruction/settings.h"

namespace tvx {

namespace {

constexpr std::size_t namelength = 19;  // longest name a content line may declare
constexpr std::size_t shortname = 8;    // longer PEDFILE and DATAFILE names draw a warning

// Word k of the section line as origline holds it (only the first word is lower-cased).
std::string lineword(const std::string& origline, const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  if (!haswordat(qvlarg, k, iline)) return "";
  std::int32_t first = wordfirstpos(qvlarg, k, iline), last = wordlastpos(qvlarg, k, iline);
  return origline.substr(first - 1, last - first + 1);
}

// Word 2 of the section line as a file-name field: the whole word, blank-padded to 200.
std::string filenameword(const std::string& origline, const arguments& qvlarg, std::int32_t iline) {
  return padtext(lineword(origline, qvlarg, 2, iline), filenamelength);
}

// Stops the run when the section line has no second word.
void filenamecheck(const std::string& origline, const arguments& qvlarg, std::int32_t iline,
                   std::string_view msg, std::string_view theline = "") {
  if (qvlarg.n[iline] < 2) rerror(msg, origline, theline, iline);
}

// Stops the run when the section with keyword code other occurs anywhere in the file.
void combinationcheck(const std::string& origline, std::int32_t iline, std::int32_t other, std::string_view msg) {
  if (cmdgiven[other]) rerror(msg, origline, "", iline);
}

// Word 1 of line i cut to 19 characters and lower-cased.
std::string firstname(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t i) {
  return lowerascii(fixtext(wordtext(instrfile, qvlarg, 1, i), namelength));
}

// The last line a pre-scan of the section whose section line is ln visits.
std::int32_t prescanend(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t ln) {
  std::int32_t i = ln + 1;
  while (i <= instrfile.nlines && !issectionname(firstname(instrfile, qvlarg, i))) ++i;
  return i - 1;
}

// The preconditioner type of a PRECON line: n (none), b (block diagonal) or d (diagonal).
void preconrule(const std::string& origline, std::int32_t iline, const arguments& qvlarg) {
  typedirinformation& d = dirinformation;
  if (qvlarg.n[iline] < 2 || wordtype(qvlarg, 2, iline) == argtype_delimiter) {
    d.noprecon = false;
    return;
  }
  const std::string type = lowerascii(fixtext(lineword(origline, qvlarg, 2, iline), 25));
  d.noprecon = trimright(type) == "n";
  if (d.noprecon) return;
  if (trimright(type) != "b" && trimright(type) != "d")
    rerror("No valid type of preconditioner!", origline, " Use n (no), b (block diagonal) or d (diagonal)", iline);
  for (std::int32_t row : {kw_withinbl, kw_acrossbl})
    if (isblank(qualifiervalue(d.qualifier_values, row, 1))) setqualifiervalue(d.qualifier_values, row, 1, type);
}

// An ERMFILE line names the genotype file, unless it has no second word or that word is a
// delimiter; without a second word its content lines get no name-length pre-scan.
void ermfilerule(const qvlinstrfile& instrfile, const std::string& origline, std::int32_t iline,
                 const arguments& qvlarg) {
  typedirinformation& d = dirinformation;
  d.extrelmat = true;
  if (qvlarg.n[iline] < 2) {
    d.noermfilespec = true;
    return;
  }
  read_lines(instrfile, iline, qvlarg, kw_ermfile);
  if (wordtype(qvlarg, 2, iline) == argtype_delimiter)
    d.noermfilespec = true;
  else
    d.ermfile = filenameword(origline, qvlarg, iline);
}

}  // namespace

void commandactions(const qvlinstrfile& instrfile, const std::string& origline, std::int32_t nowcmd,
                    std::int32_t iline, const arguments& qvlarg) {
  typedirinformation& d = dirinformation;
  auto prescan = [&] { read_lines(instrfile, iline, qvlarg, nowcmd); };
  switch (nowcmd) {
    case kw_title:
      if (qvlarg.n[iline] < 2) rerror("Section TITLE found", "no title in directive", origline, iline);
      d.titlestart = wordfirstpos(qvlarg, 2, iline);
      break;
    case kw_model:
    case kw_combine:
    case kw_solving:
      prescan();
      break;
    case kw_cvrtable:
      filenamecheck(origline, qvlarg, iline, "No file name given for covariable table file");
      d.tablefile = filenameword(origline, qvlarg, iline);
      prescan();
      break;
    case kw_tmpdir:
      filenamecheck(origline, qvlarg, iline, "No directory given for tmpdir");
      d.tmpdir = filenameword(origline, qvlarg, iline);
      break;
    case kw_precon:
      preconrule(origline, iline, qvlarg);
      prescan();
      break;
    case kw_pedfile:
      filenamecheck(origline, qvlarg, iline, "No file name given for pedigree file");
      d.pedfile = filenameword(origline, qvlarg, iline);
      prescan();
      pedigree_lines(instrfile, iline, qvlarg);
      break;
    case kw_datafile:
      filenamecheck(origline, qvlarg, iline, "No file name given for data file");
      d.datafile = filenameword(origline, qvlarg, iline);
      prescan();
      break;
    case kw_parfile:
      filenamecheck(origline, qvlarg, iline, "No file name given for par file");
      d.parfile = filenameword(origline, qvlarg, iline);
      break;
    case kw_resfile:
      filenamecheck(origline, qvlarg, iline, "No file name given for residual variance file", "RESFILE");
      if (qvlarg.n[iline] == 2) d.resfile = filenameword(origline, qvlarg, iline);
      break;
    case kw_regfile:
      d.regfilesused = true;
      prescan();
      readreglines(instrfile, qvlarg, iline, "reg");
      break;
    case kw_regparfile:
      prescan();
      readreglines(instrfile, qvlarg, iline, "rgp");
      break;
    case kw_cvmatrix:
      cvlines(instrfile, qvlarg, iline);
      prescan();
      break;
    case kw_end:
    case kw_traitebv:
      break;
    case kw_ermfile:
      ermfilerule(instrfile, origline, iline, qvlarg);
      break;
    case kw_ermpedfile:
      combinationcheck(origline, iline, kw_pedfile, "ERROR: ERMPEDFILE cannot be used in combination with PEDFILE! ");
      combinationcheck(origline, iline, kw_cvmatrix, "ERROR: ERMPEDFILE cannot be used in combination with CVMATRIX! ");
      filenamecheck(origline, qvlarg, iline, "ERROR: No file name given for ERM pedigree file");
      prescan();
      d.ermpedfile = filenameword(origline, qvlarg, iline);
      break;
    case kw_snpfile:
      combinationcheck(origline, iline, kw_cvmatrix, "SNPFILE cannot be used in combination with CVMATRIX! ");
      d.snpreg = true;
      prescan();
      readsnplines(instrfile, qvlarg, iline, "snp");
      break;
    case kw_snpparfile:
      readsnplines(instrfile, qvlarg, iline, "par");
      prescan();
      break;
    case kw_inbrfile:
      filenamecheck(origline, qvlarg, iline, "ERROR: No file name given for file with inbreeding coefficients");
      prescan();
      d.inbrfile = filenameword(origline, qvlarg, iline);
      d.useinbr = true;
      break;
    case kw_impfile:
      filenamecheck(origline, qvlarg, iline,
                    "ERROR: No file name given for file with observed (0) or imputed (1) genotypes");
      prescan();
      d.impfile = filenameword(origline, qvlarg, iline);
      break;
    case kw_dhfile:
      filenamecheck(origline, qvlarg, iline, "ERROR: No file name given for file with double haploids");
      prescan();
      d.dhfile = filenameword(origline, qvlarg, iline);
      d.doublehaploids = true;
      break;
    default:
      rerror("Invalid command ", lineword(origline, qvlarg, 1, iline), origline, iline);
  }
}

void read_lines(const qvlinstrfile& instrfile, std::int32_t ifirstline, const arguments& qvlarg,
                std::int32_t nowcmd) {
  for (std::int32_t i = ifirstline + 1; i <= instrfile.nlines; ++i) {
    const std::string word = wordtext(instrfile, qvlarg, 1, i);
    if (word.size() > namelength)
      rerror("Name of column or file is too long, name must not exceed 19 characters!", word, "", i);
    const std::string name = lowerascii(fixtext(word, namelength));
    if (issectionname(name)) return;
    if ((nowcmd == kw_pedfile || nowcmd == kw_datafile) && word.size() > shortname) {
      const std::string warning = "WARNING: the name " + std::string(trimright(name)) +
                                  " has more than 8 characters; only " + name.substr(0, shortname) + " is used";
      io::writefree(io::unit_screen, {warning});
      io::writefree(io::unit_warn, {warning});
    }
  }
}

void pedigree_lines(const qvlinstrfile& instrfile, std::int32_t ln, const arguments& qvlarg) {
  dirinformation.no_ped_col += prescanend(instrfile, qvlarg, ln) - ln;
}

void cvlines(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t ln) {
  typedirinformation& d = dirinformation;
  if (keywordcode("cvmatrix") == 0)
    rerror(" Error finding CVMATRIX in CodeName", "CVmatrix", "Contact Quorvel developer team", 0);
  const std::int32_t last = prescanend(instrfile, qvlarg, ln);
  // A second CVMATRIX section adds its own lines after those of the first.
  if (!d.cvmatrixfilesallocated) {
    d.cvmatrixfiles.assign(1, std::string());
    d.cvmatrixfilesallocated = true;
  }
  for (std::int32_t i = ln + 1; i <= last; ++i)
    d.cvmatrixfiles.push_back(wordtext(instrfile, qvlarg, 1, i));
  d.nocv += last - ln;
}

}  // namespace tvx
