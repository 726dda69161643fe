// The two passes: section bookkeeping of the walk, the sizing step, the sizing of the lists
// between the passes, the keywords used, and a file that ends in a content line.
#include <gtest/gtest.h>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "instruction/instruction.h"
#include "instruction/instrtest.h"

namespace tvx {
namespace {

using tvxtest::loadtext;
using tvxtest::passtext;

// DATAFILE declarations for the MODEL lines of these files, which must stand above them.
const std::string fields = "datafile d.txt\nanimal I\nherd I\ny R\ny2 R\nw R\n";

TEST(Passes, SectionBookkeeping) {
  // Line 1 stands above every section; "var 1" is a content line of the multi-line PARFILE
  // section although var is a keyword, and so is the field called alpha in DATAFILE.
  const instructionreader r = passtext(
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
      "END\n");            // 11
  const sectionbook& b = r.sections;
  EXPECT_TRUE(b.given[kw_parfile]);
  EXPECT_TRUE(b.given[kw_model]);
  EXPECT_TRUE(b.given[kw_end]);
  EXPECT_FALSE(b.given[keywordcode("var")]);
  EXPECT_FALSE(b.given[keywordcode("alpha")]);
  EXPECT_EQ(b.line[kw_model], 7);
  EXPECT_EQ(b.firstline[kw_model], 7);
  EXPECT_EQ(b.lastline[kw_parfile], 3);
  EXPECT_EQ(b.lastline[kw_datafile], 6);
  EXPECT_EQ(b.lastline[kw_model], 8);
  // A repeated section: its last occurrence.
  EXPECT_EQ(b.line[kw_pedfile], 10);
  EXPECT_EQ(b.lastline[kw_pedfile], 10);
  EXPECT_EQ(filenameof(r.settings.pedfile), "p2.txt");
  // The section opened by the last line gets no last line.
  EXPECT_EQ(b.lastline[kw_end], 0);
  EXPECT_EQ(b.line[kw_end], 11);
}

TEST(Passes, UninterpretedSectionKeepsTheLastLineUntilTheNextSection) {
  const instructionreader r = passtext(fields + "model\ny ~ herd\nend\nxyz 1\n");  // ends in a content line of END
  EXPECT_EQ(r.sections.lastline[kw_model], 8);
  EXPECT_EQ(r.sections.lastline[kw_end], r.store.nlines);
}

TEST(Passes, FileEndingInAContentLineRunsNoSectionAction) {
  // The PEDFILE line lacks its file name and the PRECON type is invalid: neither is reported,
  // since no section action runs.
  const instructionreader r = passtext("pedfile\nanimal I\n" + fields + "precon block\nmodel\ny ~ herd\n");
  EXPECT_FALSE(r.endswithsectionline);
  EXPECT_EQ(r.settings.qualifiervalues.ncols, 0);
  EXPECT_TRUE(holdsnoname(r.settings.datafile));
  EXPECT_EQ(r.settings.npedcolumns, 0);
  EXPECT_TRUE(r.sections.given[kw_pedfile]);
  // The content lines were still counted and stored.
  EXPECT_EQ(namesize(r.names.traits), 1);
  EXPECT_EQ(r.names.traits.n, 1);
}

TEST(Passes, FileWithoutLines) {
  const instructionreader r = passtext("# only a comment\n\n");
  EXPECT_EQ(r.store.nlines, 0);
  EXPECT_FALSE(r.endswithsectionline);
  EXPECT_EQ(namesize(r.names.integerfields), 0);
  EXPECT_FALSE(r.sections.given[kw_model]);
}

TEST(Passes, ListsAndTablesAreSizedAtTheCountedSizes) {
  instructionreader r;
  fieldnames& names = r.names;
  r.settings.numcomb = 3;
  names.integerfields.n = 2;
  names.alphafields.n = 1;
  names.realfields.n = 3;
  names.traits.n = 2;
  names.pedigreefields.n = 4;
  sizelists(r);
  const instructionsettings& s = r.settings;
  EXPECT_EQ(s.datcoltrait.nrows, 3);
  EXPECT_EQ(s.datcoltrait.ncols, 6);
  EXPECT_EQ(s.combinations.nrows, 3);
  EXPECT_EQ(s.combinations.ncols, 3);
  EXPECT_EQ(s.numcomb, 0);
  EXPECT_EQ(namesize(names.pedigreefields), 4);
  EXPECT_EQ(namesize(names.covariables), 3);  // sized by the real fields
  EXPECT_EQ(namesize(names.traitebv), 0);
  for (const namelist* list : {&names.integerfields, &names.alphafields, &names.realfields, &names.traits,
                               &names.pedigreefields, &names.covariables}) {
    EXPECT_EQ(list->n, 0);
    EXPECT_EQ(list->entries[namesize(*list)].line, 0);
  }

  // Nothing counted: every list empty, the tables without rows.
  instructionreader empty;
  sizelists(empty);
  for (const namelist* list :
       {&empty.names.integerfields, &empty.names.realfields, &empty.names.alphafields, &empty.names.pedigreefields,
        &empty.names.ermfields, &empty.names.ermpedigreefields, &empty.names.snpfields, &empty.names.regfields,
        &empty.names.traits, &empty.names.weights, &empty.names.randomterms, &empty.names.fixedterms,
        &empty.names.covariables, &empty.names.traitebv})
    EXPECT_EQ(namesize(*list), 0);
  EXPECT_EQ(empty.settings.combinations.nrows, 0);
  EXPECT_EQ(empty.settings.combinations.ncols, 1);
  EXPECT_EQ(empty.settings.datcoltrait.nrows, 0);
  EXPECT_EQ(empty.settings.datcoltrait.ncols, 0);
}

TEST(Passes, KeywordsUsedAreThoseAfterTheFirstWord) {
  const instructionreader r =
      loadtext("datafile d.txt !missing -99\nanimal I\nherd I\ny R\nmodel\ny ~ herd g(animal)\nend yostra\n");
  const keywordflags flags = markkeywordsused(r.store, r.words);
  std::vector<std::int32_t> used;
  for (std::int32_t c = 1; c <= ncodes; ++c)
    if (flags[c]) used.push_back(c);
  EXPECT_EQ(used, (std::vector<std::int32_t>{kw_missing, kw_g, kw_yostra}));
  EXPECT_FALSE(flags[kw_model]);  // only a first word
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
    instructionreader r = loadtext(c.text);
    r.names.traits.n = c.ntraits;
    sizequalifiertable(r);
    EXPECT_EQ(r.settings.nsnplabel, c.nsnp) << c.text;
    EXPECT_EQ(r.settings.nreglabel, c.nreg) << c.text;
    EXPECT_EQ(r.settings.maxnumberargm, c.maxnumberargm) << c.text;
    EXPECT_EQ(r.settings.qualifiervalues.ncols, c.maxnumberargm);
  }
  // Eleven MODEL lines count eleven traits in the counting pass.
  std::string text = "datafile d.txt\nherd I\n", model = "model\n";
  for (int t = 1; t <= 11; ++t) {
    text += "y" + std::to_string(t) + " R\n";
    model += "y" + std::to_string(t) + " ~ herd\n";
  }
  text += model;
  EXPECT_EQ(passtext(text + "end\n").settings.maxnumberargm, 11);
}

TEST(Passes, SizingStepRunsOnceInTheCountingPass) {
  const instructionreader r = passtext("precon b\n" + fields + "model\ny ~ herd\nend\n");
  // Sized again in the storing pass, the table would have lost the PRECON entries.
  EXPECT_EQ(qualifiervalue(r.settings.qualifiervalues, kw_withinbl, 1), "b" + std::string(18, ' '));
}

TEST(Passes, WeightShapesThatPass) {
  // Without a line of four words only the placement check runs, so "y" alone passes.
  for (const std::string& text : {fields + "model\ny ~ herd animal\ny2 ! weight w ~ herd animal\nend\n",
                                  std::string("datafile d.txt\ny R\nmodel\ny\nend\n")}) {
    EXPECT_TRUE(passtext(text).endswithsectionline) << text;
  }
}

}  // namespace
}  // namespace tvx
