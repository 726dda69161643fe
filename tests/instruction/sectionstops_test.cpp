// Every way the section walk, the section actions and the label sections stop the run: one
// small instruction file per case, with the exact report and its line number.
#include <gtest/gtest.h>

#include "instruction/instruction.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::inputerror;
using tvxtest::maskabort;
using tvxtest::passtext;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

// One instruction file that must stop the run. The expected report is built from line, msg, given
// and full. Some cases expect line number 0 in the report.
struct stopcase {
  const char* text;
  int line;
  const char* msg;
  const char* given;
  const char* full;
};

// Each case runs in its own process so that the stop can be observed. It must end with status 1
// and an input-error stop. The captured output goes through maskabort before it is compared with
// the report that inputerror builds from the case's four fields.
void expectstops(const std::vector<stopcase>& cases) {
  for (const stopcase& c : cases) {
    auto r = runinprocess([&] { passtext(c.text); }, scratchdir("stops"));
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.kind, stopkind::inputerror) << c.text;
    EXPECT_EQ(maskabort(r.out), inputerror(c.line, c.msg, c.given, c.full)) << c.text;
  }
}

// Each case names the section with no file name. The given text is the section word, lower-cased,
// so "PEDFILE" and "CvrTable" show as "pedfile" and "cvrtable".
TEST(SectionStops, SectionLineWithoutItsFileName) {
  // The section line is quoted with its first word lower-cased; RESFILE also names itself.
  expectstops({
      {"PEDFILE\nend\n", 1, "No file name given for pedigree file", "pedfile", ""},
      {"datafile\nend\n", 1, "No file name given for data file", "datafile", ""},
      {"CvrTable\nend\n", 1, "No file name given for covariable table file", "cvrtable", ""},
      {"tmpdir\nend\n", 1, "No directory given for tmpdir", "tmpdir", ""},
      {"parfile\nend\n", 1, "No file name given for par file", "parfile", ""},
      {"resfile\nend\n", 1, "No file name given for residual variance file", "resfile", "RESFILE"},
      {"ermpedfile\nend\n", 1, "ERROR: No file name given for ERM pedigree file", "ermpedfile", ""},
      {"inbrfile\nend\n", 1, "ERROR: No file name given for file with inbreeding coefficients", "inbrfile", ""},
      {"impfile\nend\n", 1, "ERROR: No file name given for file with observed (0) or imputed (1) genotypes",
       "impfile", ""},
      {"title A run\ndhfile\nend\n", 2, "ERROR: No file name given for file with double haploids", "dhfile", ""},
  });
}

// A TITLE line with no text is refused with "no title in directive". PRECON refuses any word other
// than its documented types, and "block" is such a word.
TEST(SectionStops, TitlePreconditionerAndInvalidCommands) {
  expectstops({
      {"title\nend\n", 1, "Section TITLE found", "no title in directive", "title"},
      {"precon block\nend\n", 1, "No valid type of preconditioner!", "precon block",
       " Use n (no), b (block diagonal) or d (diagonal)"},
      {"varmodel x\nend\n", 1, "Invalid command", "varmodel", "varmodel x"},
      {"Tessivondra\nend\n", 1, "Invalid command", "", "tessivondra"},
      // Outside a multi-line section any keyword-first line opens a section.
      {"Traits a b\nend\n", 1, "Invalid command", "traits", "traits a b"},
      {"combine\nmaxit 10\nend\n", 2, "Invalid command", "maxit", "maxit 10"},
  });
}

TEST(SectionStops, RefusedCombinationsWhereverTheOtherSectionStands) {
  expectstops({
      {"ermpedfile e.txt\npedfile p.txt\nend\n", 1,
       "ERROR: ERMPEDFILE cannot be used in combination with PEDFILE!", "ermpedfile e.txt", ""},
      {"pedfile p.txt\nermpedfile e.txt\nend\n", 2,
       "ERROR: ERMPEDFILE cannot be used in combination with PEDFILE!", "ermpedfile e.txt", ""},
      {"cvmatrix\nermpedfile e.txt\nend\n", 2,
       "ERROR: ERMPEDFILE cannot be used in combination with CVMATRIX!", "ermpedfile e.txt", ""},
      {"snpfile\nid I\ncvmatrix\nend\n", 1, "SNPFILE cannot be used in combination with CVMATRIX!", "snpfile", ""},
  });
}

// Each offending name is 20 characters, one over the limit. Unlike the keyword cases, the given
// text keeps its original case.
TEST(SectionStops, NamesLongerThanNineteenCharacters) {
  const char* msg = "Name of column or file is too long, name must not exceed 19 characters!";
  expectstops({
      {"datafile d.txt\nanimal I\nAbcdefghijKlmnopqrsT I\nend\n", 3, msg, "AbcdefghijKlmnopqrsT", ""},
      {"model\nTraitNameOfTwentyChr ~ mu\nend\n", 2, msg, "TraitNameOfTwentyChr", ""},
      // The list is built first, then the names are checked.
      {"cvmatrix\na.txt\nCvFileNameOfTwenty12\nend\n", 3, msg, "CvFileNameOfTwenty12", ""},
  });
}

// Lines of four or more words get the MODEL shape checks. A plain shape error is reported with
// line number 0. The !WEIGHT argument and placement errors carry the real logical line.
TEST(SectionStops, WeightQualifierOnModelLines) {
  // Each file has a line of four or more words, so the shape checks run.
  expectstops({
      {"model\ny mu animal x\nend\n", 0, "Error in MODEL section", "y mu animal x",
       "!WEIGHT <field name weight> or ~ expected after trait name"},
      {"model\ny ( 2 ) ~ mu\nend\n", 0, "Error in MODEL section", "y ( 2 ) ~ mu",
       "!WEIGHT <field name weight> or ~ expected after trait name"},
      {"model\ny ~ a\ny ! weight ~ mu\nend\n", 3, "Error in MODEL section with syntax !WEIGHT", "y ! weight ~ mu",
       "No field name specified as argument of !WEIGHT"},
      {"model\ny ! weight w mu\nend\n", 2, "Error in MODEL section with syntax !WEIGHT", "y ! weight w mu",
       "No field name specified as argument of !WEIGHT"},
      {"model\ny ~ mu ! weight w\nend\n", 2, "!WEIGHT not in correct place in MODEL section",
       "y ~ mu ! weight w", "Specify !WEIGHT after trait name in MODEL section"},
      // Found in the counting pass, before any section action could refuse line 1.
      {"pedfile\nmodel\ny mu animal x\nend\n", 0, "Error in MODEL section", "y mu animal x",
       "!WEIGHT <field name weight> or ~ expected after trait name"},
  });
}

// Label words that start with the prefix but have no digits after it, or have trailing non-digits
// (snp, snpa, snp1x), get this message. In "SNP 1 chip1.txt" the label word is "SNP" alone.
TEST(SectionStops, MalformedLabels) {
  const char* snpnumber = "Label in SNPFILE or SNPPARFILE sections does not contain a number";
  // Labels with the wrong prefix (chip1, maxit, cov1), or with a number that is not positive or
  // not readable (snp0, snp-2, snp/), get this message instead.
  const char* snpformat = "Format of label in SNPFILE or SNPPARFILE sections is incorrect";
  const char* snphint = "Format is SNP<sequential number>";
  const char* snpexample = "Format is SNP<sequential number>, for example snp01";
  expectstops({
      {"snpfile\nid I\nSNP a.txt\nend\n", 3, snpnumber, snphint, "snp"},
      {"snpfile\nid I\nsnp1 a.txt\nsnpA a.txt\nend\n", 4, snpnumber, snphint, "snpa"},
      {"snpfile\nid I\nsnp1x a.txt\nend\n", 3, snpnumber, snphint, "snp1x"},
      {"snpfile\nid I\nSNP 1 chip1.txt\nend\n", 3, snpnumber, snphint, "snp"},
      {"snpfile\nid I\nchip1 a.txt\nend\n", 3, snpformat, snpexample, "chip1"},
      {"snpfile\nid I\nsnp0 a.txt\nend\n", 3, snpformat, snpexample, "snp0"},
      {"snpfile\nid I\nsnp-2 a.txt\nend\n", 3, snpformat, snpexample, "snp-2"},
      // A slash after the prefix gives no number: label 0.
      {"snpfile\nid I\nsnp1 a.txt\nsnp/ b.txt\nend\n", 4, snpformat, snpexample, "snp/"},
      {"snpparfile\nsnp/5 a.txt\nend\n", 2, snpformat, snpexample, "snp/5"},
      {"regfile\nid I\nreg/ a.txt\nend\n", 3, "Format of label in REGFILE or REGPARFILE sections is incorrect",
       "Format is REG<sequential number>, for example REG01", "reg/"},
      // A keyword-first content line is a label line to the label section.
      {"snpparfile\nmaxit 10\nend\n", 2, snpformat, snpexample, "maxit"},
      {"regfile\nid I\ncov1 a.txt\nend\n", 3, "Format of label in REGFILE or REGPARFILE sections is incorrect",
       "Format is REG<sequential number>, for example REG01", "cov1"},
      {"regparfile\nREGx a.txt\nend\n", 2, "Label in REGFILE or REGPARFILE sections does not contain a number",
       "Format is REG<sequential number>", "regx"},
  });
}

}  // namespace
}  // namespace tvx
