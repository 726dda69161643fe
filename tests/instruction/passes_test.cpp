// The two passes: section bookkeeping of the walk, the sizing step, the allocation between
// the passes, the keywords used, and a file that ends in a content line.
#include <gtest/gtest.h>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "instruction/instruction.h"
#include "instruction/instrtest.h"

namespace tvx {
namespace {

using tvxtest::loadtext;
using tvxtest::passtext;
using tvxtest::resetinstruction;

// DATAFILE declarations for the MODEL lines of these files, which must stand above them.
const std::string fields = "datafile d.txt\nanimal I\nherd I\ny R\ny2 R\nw R\n";

TEST(Passes, SectionBookkeeping) {
  qvlinstrfile f;
  arguments a;
  // Line 1 stands above every section; "var 1" is a content line of the multi-line PARFILE
  // section although var is a keyword, and so is the field called alpha in DATAFILE.
  passtext(
      "y a b\n"            // 1
      "parfile p.txt\n"    // 2
      "var 1\n"            // 3
      "datafile d.txt\n"   // 4
      "alpha I\n"          // 5
      "y R\n"              // 6
      "Model\n"            // 7
      "y ~ alpha\n"        // 8
      "pedfile p1.txt\n"   // 9
      "pedfile p2.txt\n"   // 10
      "END\n",             // 11
      f, a);
  EXPECT_TRUE(cmdgiven[kw_parfile]);
  EXPECT_TRUE(cmdgiven[kw_model]);
  EXPECT_TRUE(cmdgiven[kw_end]);
  EXPECT_FALSE(cmdgiven[keywordcode("var")]);
  EXPECT_FALSE(cmdgiven[keywordcode("alpha")]);
  EXPECT_EQ(cmdline[kw_model], 7);
  EXPECT_EQ(firstline[kw_model], 7);
  EXPECT_EQ(lastline[kw_parfile], 3);
  EXPECT_EQ(lastline[kw_datafile], 6);
  EXPECT_EQ(lastline[kw_model], 8);
  // A repeated section: its last occurrence.
  EXPECT_EQ(cmdline[kw_pedfile], 10);
  EXPECT_EQ(lastline[kw_pedfile], 10);
  EXPECT_EQ(filenameof(dirinformation.pedfile), "p2.txt");
  // The section opened by the last line gets no last line.
  EXPECT_EQ(lastline[kw_end], 0);
  EXPECT_EQ(cmdline[kw_end], 11);
}

TEST(Passes, UninterpretedSectionKeepsTheLastLineUntilTheNextSection) {
  qvlinstrfile f;
  arguments a;
  passtext(fields + "model\ny ~ herd\nend\nxyz 1\n", f, a);  // ends in a content line of END
  EXPECT_EQ(lastline[kw_model], 8);
  EXPECT_EQ(lastline[kw_end], f.nlines);
}

TEST(Passes, FileEndingInAContentLineRunsNoSectionAction) {
  qvlinstrfile f;
  arguments a;
  // The PEDFILE line lacks its file name and the PRECON type is invalid: neither is reported,
  // since no section action runs.
  passtext("pedfile\nanimal I\n" + fields + "precon block\nmodel\ny ~ herd\n", f, a);
  EXPECT_FALSE(dirinformation.qualifier_values.allocated);
  EXPECT_TRUE(holdsnoname(dirinformation.datafile));
  EXPECT_EQ(dirinformation.no_ped_col, 0);
  EXPECT_TRUE(cmdgiven[kw_pedfile]);
  // The content lines were still counted and the lists allocated.
  EXPECT_TRUE(traitname.allocated);
  EXPECT_EQ(namesize(traitname), 1);
}

TEST(Passes, FileWithoutLines) {
  qvlinstrfile f;
  arguments a;
  passtext("# only a comment\n\n", f, a);
  EXPECT_EQ(f.nlines, 0);
  EXPECT_FALSE(dirinformation.qualifier_values.allocated);
  EXPECT_TRUE(intname.allocated);
  EXPECT_FALSE(cmdgiven[kw_model]);
}

TEST(Passes, StartingValues) {
  qvlinstrfile f;
  arguments a;
  passtext(fields + "model\ny ~ herd\nend\n", f, a);
  const typedirinformation& d = dirinformation;
  EXPECT_EQ(d.tablefile, std::string(200, ' '));
  EXPECT_EQ(d.resfile, std::string(200, ' '));
  EXPECT_EQ(d.tmpdir, "." + std::string(199, ' '));
  EXPECT_EQ(d.numtraitgroups, 1);
  EXPECT_EQ(d.missingvalue, 0.0f);
  EXPECT_TRUE(holdsnoname(d.pedfile));
  EXPECT_TRUE(holdsnoname(d.ermfile));
  EXPECT_EQ(d.pedfieldtype.size(), static_cast<std::size_t>(f.nlines) + 1);
}

TEST(Passes, ListsAndTablesAreAllocatedAtTheCountedSizes) {
  resetinstruction();
  dirinformation.numcomb = 3;
  intname.n = 2;
  alphaname.n = 1;
  realname.n = 3;
  traitname.n = 2;
  pedname.n = 4;
  dirinformation.nocvrtrait = 0;
  allocatelists();
  const typedirinformation& d = dirinformation;
  EXPECT_EQ(d.datcoltrait.nrows, 3);
  EXPECT_EQ(d.datcoltrait.ncols, 6);
  EXPECT_EQ(d.combinations.nrows, 3);
  EXPECT_EQ(d.combinations.ncols, 3);
  EXPECT_EQ(d.numcomb, 0);
  EXPECT_EQ(namesize(pedname), 4);
  EXPECT_EQ(namesize(covname), 3);  // sized by the real fields
  EXPECT_TRUE(cvrtraitname.allocated);
  EXPECT_EQ(namesize(cvrtraitname), 0);
  for (const nameslist* list : {&intname, &alphaname, &realname, &traitname, &pedname, &covname}) {
    EXPECT_EQ(list->n, 0);
    EXPECT_EQ(list->firstpos[namesize(*list)], 0);
  }

  // Nothing counted: every list allocated empty except alphaname.
  resetinstruction();
  allocatelists();
  for (const nameslist* list : {&intname, &realname, &pedname, &ermname, &ermpedname, &snpname, &regname,
                                &traitname, &weightname, &randomname, &fixedname, &covname, &cvrtraitname}) {
    EXPECT_TRUE(list->allocated);
    EXPECT_EQ(namesize(*list), 0);
  }
  EXPECT_FALSE(alphaname.allocated);
  EXPECT_TRUE(d.combinations.allocated);
  EXPECT_EQ(d.combinations.nrows, 0);
  EXPECT_EQ(d.combinations.ncols, 1);
  EXPECT_TRUE(d.datcoltrait.allocated);
  EXPECT_EQ(d.datcoltrait.nrows, 0);
  EXPECT_EQ(d.datcoltrait.ncols, 0);
}

TEST(Passes, KeywordsUsedAreThoseAfterTheFirstWord) {
  qvlinstrfile f;
  arguments a;
  passtext("datafile d.txt !missing -99\nanimal I\nherd I\ny R\nmodel\ny ~ herd g(animal)\nend yostra\n", f, a);
  std::vector<std::int32_t> used;
  for (std::int32_t c = 1; c <= ncodes; ++c)
    if (qualisused[c]) used.push_back(c);
  EXPECT_EQ(used, (std::vector<std::int32_t>{kw_missing, kw_g, kw_yostra}));
  EXPECT_FALSE(qualisused[kw_model]);  // only a first word
}

struct sizingcase {
  const char* text;
  std::int32_t ntraits;
  std::int32_t nsnp, nreg, maxnumberargm;
};

TEST(Passes, SizingStep) {
  const std::vector<sizingcase> cases = {
      {"model\ny ~ a\nend\n", 1, 0, 0, 10},
      {"snpfile\nid I\nSNP1 a\nsnp02 b\nSnp10 c\nend\n", 0, 10, 0, 10},
      {"snpfile\nid I\nsnp12 a\nSNP x\nSNPx y\nend\n", 0, 12, 0, 12},
      // A label word is read from its first 19 characters.
      {"snpfile\nid I\nsnp00000000000000012 a\nend\n", 0, 1, 0, 10},
      // The REG scan ends at the SNPFILE line, which opens the SNP scan.
      {"regfile\nid I\nreg4 a\nreg11 b\nsnpfile\nid I\nsnp3 c\nend\n", 0, 3, 11, 11},
      // A second SNPFILE line directly after the first closes its scan and opens none.
      {"snpfile\nid I\nsnp3 a\nsnpfile\nid I\nsnp17 b\nend\n", 0, 3, 0, 10},
      // A REGFILE scan ends at a keyword-first line although REGFILE is a multi-line section.
      {"regfile\nid I\nreg2 a\nmaxit 10\nreg30 b\nend\n", 0, 0, 2, 10},
      {"model\ny ~ a b c d e f g h i j k\nend\n", 0, 0, 0, 13},
      {"snpfile\nid I\nsnp2000000000 a\nend\n", 0, 2000000000, 0, 2000000000},
  };
  for (const sizingcase& c : cases) {
    qvlinstrfile f;
    arguments a;
    resetinstruction();
    loadtext(c.text, f, a);
    traitname.n = c.ntraits;
    getmaxnumbervariables(f, a);
    EXPECT_EQ(dirinformation.nsnplabel, c.nsnp) << c.text;
    EXPECT_EQ(dirinformation.nreglabel, c.nreg) << c.text;
    EXPECT_EQ(dirinformation.maxnumberargm, c.maxnumberargm) << c.text;
    EXPECT_TRUE(dirinformation.qualifier_values.allocated);
    EXPECT_EQ(dirinformation.qualifier_values.ncols, c.maxnumberargm);
  }
  // Eleven MODEL lines count eleven traits in the counting pass.
  std::string text = "datafile d.txt\nherd I\n", model = "model\n";
  for (int t = 1; t <= 11; ++t) {
    text += "y" + std::to_string(t) + " R\n";
    model += "y" + std::to_string(t) + " ~ herd\n";
  }
  text += model;
  qvlinstrfile f;
  arguments a;
  passtext(text + "end\n", f, a);
  EXPECT_EQ(dirinformation.maxnumberargm, 11);
}

TEST(Passes, SizingStepRunsOnceInTheCountingPass) {
  qvlinstrfile f;
  arguments a;
  passtext("precon b\n" + fields + "model\ny ~ herd\nend\n", f, a);
  // Allocated again in the storing pass, the table would have lost the PRECON entries.
  EXPECT_EQ(qualifiervalue(dirinformation.qualifier_values, kw_withinbl, 1), "b" + std::string(18, ' '));
}

TEST(Passes, WeightShapesThatPass) {
  // Without a line of four words only the placement check runs, so "y" alone passes.
  for (const std::string& text : {fields + "model\ny ~ herd animal\ny2 ! weight w ~ herd animal\nend\n",
                                  std::string("datafile d.txt\ny R\nmodel\ny\nend\n")}) {
    qvlinstrfile f;
    arguments a;
    passtext(text, f, a);
    EXPECT_TRUE(dirinformation.qualifier_values.allocated) << text;
  }
}

}  // namespace
}  // namespace tvx
