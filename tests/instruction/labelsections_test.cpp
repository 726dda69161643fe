// The label sections: the SNP and REG label tables after small files, the parameter-file
// warning, and the genotype file name that "yssnp" takes from label SNP1.
#include <gtest/gtest.h>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "instruction/instruction.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::passtext;
using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

// The entries 1..size of a label table of file names, trailing blanks removed.
std::vector<std::string> names(const labeltable<std::string>& t) {
  std::vector<std::string> out;
  for (std::int32_t n = 1; n <= t.size; ++n) out.emplace_back(trimright(labelvalue(t, n)));
  return out;
}

template <class T>
std::vector<T> values(const labeltable<T>& t) {
  std::vector<T> out;
  for (std::int32_t n = 1; n <= t.size; ++n) out.push_back(labelvalue(t, n));
  return out;
}

using strings = std::vector<std::string>;
using ints = std::vector<std::int32_t>;
using flags = std::vector<bool>;

struct snpcase {
  const char* labels;  // the label lines of one SNPFILE section
  strings files;
  flags incov;
  ints line2label;
};

TEST(LabelSections, SnpTables) {
  for (const snpcase& c : std::vector<snpcase>{
           {"SNP1 chip1.txt\nsnp2 Chip2.TXT\n", {"chip1.txt", "Chip2.TXT"}, {true, true}, {1, 2}},
           {"snp3 c.txt\nsnp1 a.txt\n", {"a.txt", "", "c.txt"}, {true, false, true}, {3, 1, 0}},
           {"snp1 a.txt\nsnp3 b.txt\nsnp3 c.txt\n", {"a.txt", "", "c.txt"}, {true, false, true}, {1, 3, 3}},
           // More label lines than the largest label: no line-to-label entry beyond the first.
           {"snp1 a.txt\nsnp1 b.txt\n", {"b.txt"}, {true}, {1}},
           {"snp01 a.txt x y\nsnp2\n", {"a.txt", ""}, {true, true}, {1, 2}},  // one word: no file name
           {"", {}, {}, {}},
       }) {
    const instructionreader r = passtext(std::string("snpfile\nanimal I\n") + c.labels + "end\n");
    const instructionsettings& d = r.settings;
    EXPECT_EQ(names(d.snpfiles), c.files) << c.labels;
    EXPECT_EQ(values(d.insnpcov), c.incov) << c.labels;
    EXPECT_EQ(values(d.snpline2label), c.line2label) << c.labels;
    EXPECT_EQ(d.snprandom.size, d.snpfiles.size);
    EXPECT_EQ(d.snplabel.size, d.snpfiles.size);
    EXPECT_TRUE(d.snpreg);
    // Every type letter is blank: every label is fixed.
    EXPECT_EQ(values(d.snprandom), flags(c.files.size(), false));
    EXPECT_EQ(values(d.snphetero), flags(c.files.size(), false));
    EXPECT_FALSE(d.snpparneeded);
    EXPECT_TRUE(d.okforcalcsnpvar);
    EXPECT_EQ(d.snpallhetero, c.files.empty()) << c.labels;
  }
}

TEST(LabelSections, LabelsAsWritten) {
  const instructionreader r = passtext("snpfile\nanimal I\nSNP1 chip1.txt\nsnp2 Chip2.TXT\nend\n");
  EXPECT_EQ(labelvalue(r.settings.snplabel, 1), fixtext("SNP1", 25));
  EXPECT_EQ(labelvalue(r.settings.snplabel, 2), fixtext("snp2", 25));
}

TEST(LabelSections, LaterSnpSectionKeepsAndGrowsTheTables) {
  const instructionreader r =
      passtext("snpfile\nanimal I\nsnp1 a.txt\nsnp2 b.txt\nend\nsnpfile\nanimal I\nsnp3 c.txt\nend\n");
  const instructionsettings& d = r.settings;
  EXPECT_EQ(names(d.snpfiles), (strings{"", "", "c.txt"}));
  EXPECT_EQ(values(d.snpline2label), (ints{3, 0, 0}));
  // The labels of the earlier section are not cleared.
  EXPECT_EQ(labelvalue(d.snplabel, 1), fixtext("snp1", 25));

  // A smaller later section keeps the size of the first.
  const instructionreader smaller =
      passtext("snpfile\nanimal I\nsnp3 c.txt\nend\nsnpfile\nanimal I\nsnp1 a.txt\nend\n");
  EXPECT_EQ(names(smaller.settings.snpfiles), (strings{"a.txt", "", ""}));
}

TEST(LabelSections, HugeLabelNumberCostsNothing) {
  const instructionreader r = passtext("snpfile\nanimal I\nsnp2000000000 big.txt\nend\n");
  const instructionsettings& d = r.settings;
  EXPECT_EQ(d.snpfiles.size, 2000000000);
  EXPECT_EQ(trimright(labelvalue(d.snpfiles, 2000000000)), "big.txt");
  EXPECT_EQ(d.snpfiles.entries.size(), 1u);
  EXPECT_EQ(d.maxnumberargm, 2000000000);
}

TEST(LabelSections, EveryRegSectionMakesItsTablesAnew) {
  const instructionreader r =
      passtext("regfile\nanimal I\nreg5 a.txt\nReg1 b.txt\nregfile\nanimal I\nREG2 c.txt\nend\n");
  const instructionsettings& d = r.settings;
  EXPECT_TRUE(d.regfilesused);
  EXPECT_EQ(names(d.regfiles), (strings{"", "c.txt"}));
  EXPECT_EQ(values(d.inregcov), (flags{false, true}));
  EXPECT_EQ(values(d.regline2label), (ints{2, 0}));
  EXPECT_EQ(labelvalue(d.reglabel, 2), fixtext("REG2", 25));
  EXPECT_EQ(d.reglabel.size, 2);
  EXPECT_FALSE(d.regallhetero);
}

TEST(LabelSections, RandomLabelsTakeParameterFiles) {
  // No section line gives a label a type; set them as a qualifier would (label 1 random,
  // label 2 heterogeneous) and run the two label sections again. The first reading warns of
  // the parameter file of the then fixed label 2 in the scratch directory.
  instructionreader r;
  auto run = runinprocess(
      [&] {
        r = passtext("snpfile\nanimal I\nsnp1 a.txt\nsnp2 b.txt\nsnpparfile\nsnp2 p2.txt\nend\n");
        setqualifiervalue(r.settings.qualifiervalues, kw_regtype, 1, "R");
        setqualifiervalue(r.settings.qualifiervalues, kw_regtype, 2, "h");
        readlabelsection(r, 1, labelsection::snpfile);
        readlabelsection(r, 5, labelsection::snpparfile);
      },
      scratchdir("random"));
  EXPECT_EQ(run.status, 0);
  const instructionsettings& d = r.settings;
  EXPECT_EQ(values(d.snprandom), (flags{true, true}));
  EXPECT_EQ(values(d.snphetero), (flags{false, true}));
  EXPECT_TRUE(d.snpparneeded);
  EXPECT_FALSE(d.okforcalcsnpvar);
  EXPECT_FALSE(d.snpallhetero);
  EXPECT_EQ(names(d.snpparfiles), (strings{"", "p2.txt"}));
  EXPECT_EQ(values(d.insnppar), (flags{false, true}));
}

TEST(LabelSections, ParameterFilesOfFixedLabelsAreIgnoredWithAWarning) {
  std::string dir = scratchdir("parwarn");
  instructionreader r;
  auto run = runinprocess(
      [&] {
        // snp3 has no entry in the SNP tables; it counts as fixed.
        r = passtext("snpfile\nanimal I\nsnp1 a.txt\nSNP2 b.txt\nsnpparfile\nSNP2 p2.txt\nsnp3 p3.txt\n"
                     "regfile\nanimal I\nreg1 c.txt\nreg2 d.txt\nregparfile\nreg1 q1.txt\nReg2 q2.txt\nend\n");
      },
      dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  const instructionsettings& d = r.settings;
  EXPECT_EQ(names(d.snpparfiles), (strings{"", "", ""}));
  EXPECT_EQ(values(d.insnppar), (flags{false, false, false}));
  EXPECT_EQ(names(d.regparfiles), (strings{"", ""}));
  EXPECT_EQ(values(d.inregpar), (flags{false, false}));
  // Records of 122 and 130 characters, each the label as a text of 19 characters, divided
  // at a blank.
  const std::string pad(15, ' ');
  EXPECT_EQ(readfile(dir + "/fort.9"),
            "  SNP parameter file specified for file with fixed SNP covariates! SNP parameter\n"
            " file snp2" + pad + " will be ignored.\n"
            "  SNP parameter file specified for file with fixed SNP covariates! SNP parameter\n"
            " file snp3" + pad + " will be ignored.\n"
            "  Covariate parameter file specified for file with fixed covariates! Covariate\n"
            " parameter file reg1" + pad + " will be ignored.\n"
            "  Covariate parameter file specified for file with fixed covariates! Covariate\n"
            " parameter file reg2" + pad + " will be ignored.\n");
}

TEST(LabelSections, GenotypeFileName) {
  struct genocase {
    const char* text;
    const char* name;  // nullptr: the field holds no name
  };
  for (const genocase& c : std::vector<genocase>{
           {"ermfile geno.txt\nsnpfile\nanimal I\nSNP1 chip1.txt\nsnp2 Chip2.TXT\nend yssnp\n", "chip1.txt"},
           {"ermfile geno.txt\nsnpfile\nanimal I\nSNP1 chip1.txt\nend\n", "geno.txt"},
           {"ermfile geno.txt\nend !yssnp\n", nullptr},                              // no SNPFILE section
           {"snpfile\nanimal I\nsnp2 chip2.txt\nend yssnp\n", nullptr},              // no label SNP1
           {"snpfile\nanimal I\nend yssnp\n", nullptr},                              // no labels at all
           {"model\nend\n", nullptr},                                                // no ERMFILE
       }) {
    const instructionreader r = passtext(c.text);
    const std::string name = genotypefilename(r.settings, markkeywordsused(r.store, r.words));
    if (c.name == nullptr)
      EXPECT_TRUE(holdsnoname(name)) << c.text;
    else
      EXPECT_EQ(filenameof(name), c.name) << c.text;
  }
}

}  // namespace
}  // namespace tvx
