// MODEL content lines: traits and weights, fixed and random terms with their pairs, snp
// groups, the marks of the data columns, and every stop with its exact report.
#include <gtest/gtest.h>

#include "instruction/content.h"
#include "instruction/contenttest.h"

namespace tvx {
namespace {

using tvxtest::markedcolumns;
using tvxtest::names;
using tvxtest::reportlines;
using tvxtest::errorcase;
using tvxtest::expectreports;
using tvxtest::runcontentstage;
using tvxtest::runcontentpasses;
using strings = std::vector<std::string>;
using columns = std::vector<std::int32_t>;

// DATAFILE fields by datcoltrait column: herd 1, year 2, animal 3 (I), b 4 (A), y 5, z 6,
// age 7, w 8 (R). The MODEL section line is line 10, its content lines follow.
const std::string datafields =
    "datafile d\nherd I\nyear I\nanimal I\nb A\ny R\nz R\nage R\nw R\nmodel\n";

std::string modeltext(const std::string& modellines) { return datafields + modellines + "end\n"; }

// Each case reads its own text through both passes. The listed fixed and random terms are compared
// in order of first listing, so a repeat must not add an entry and a reversed pair must not
// either.
TEST(ModelLines, AcceptedTerms) {
  struct termcase {
    const char* what;
    std::string modellines;
    strings fixed, random;
    // In column order. For "y ~ herd random b * w" the marks are herd 1, b 4 and w 8; w is marked
    // because it is a term here and not a weight.
    columns ymarks;  // marked columns of trait y
  };
  // Where a case expects only one of two spellings of a pair, the later line found the first entry
  // again. A covariable table name such as Cvr12 is listed among the fixed terms but marks no
  // column, which leaves 7 (age) as the only mark in that case.
  const std::vector<termcase> cases = {
      {"a repeated term is listed once and marked for each trait",
       "y ~ herd herd\nz ~ herd\n", {"herd"}, {}, {1}},
      {"a pair written without blanks is found again reversed",
       "y ~ herd*year\nz ~ year * herd\n", {"herd*year"}, {}, {1, 2}},
      {"a pair written with blanks is not found again reversed",
       "y ~ herd * year\nz ~ year * herd\n", {"herd * year", "year * herd"}, {}, {1, 2}},
      {"a pair written the same way twice", "y ~ herd * year\nz ~ herd * year\n", {"herd * year"}, {}, {1, 2}},
      {"a pair with blanks and then without", "y ~ herd * year\nz ~ herd*year\n",
       {"herd * year", "herd*year"}, {}, {1, 2}},
      {"a term and a pair holding it", "y ~ herd herd * year\n", {"herd", "herd * year"}, {}, {1, 2}},
      {"a leading star: the term is marked, never listed", "y ~ * herd\n", {}, {}, {1}},
      {"a star after the word wins over one before it", "y ~ * herd * year\n", {"herd * year"}, {}, {1, 2}},
      {"integer words and keywords after the tilde are passed over", "y ~ 1 herd var\n", {"herd"}, {}, {1}},
      {"a covariable table name is listed but has no column", "y ~ Cvr12 age\n", {"Cvr12", "age"}, {}, {7}},
      {"any two kinds may form a fixed pair", "y ~ age * b\n", {"age * b"}, {}, {4, 7}},
      {"a random term on two lines is listed once",
       "y ~ herd random animal\nz ~ herd random animal\n", {"herd"}, {"animal"}, {1, 3}},
      {"random regressions, class with covariable in either order",
       "y ~ herd random herd * age\nz ~ herd random age * herd\n", {"herd"},
       {"herd * age", "age * herd"}, {1, 7}},
      {"random regressions written without blanks are found again reversed",
       "y ~ herd random herd*age\nz ~ herd random age*herd\n", {"herd"}, {"herd*age"}, {1, 7}},
      {"a covariable table in a random regression", "y ~ herd random cvr2 * b\n", {"herd"}, {"cvr2 * b"}, {1, 4}},
      {"an alphanumeric class with a real covariable", "y ~ herd random b * w\n", {"herd"}, {"b * w"}, {1, 4, 8}},
      {"an snp group holds no random terms", "y ~ herd random snp ( SNP1 SNP2 ) animal\n", {"herd"},
       {"animal"}, {1, 3}},
      {"an snp group ends at the first closing parenthesis",
       "y ~ herd random snp ( SNP1 ( x ) animal )\n", {"herd"}, {"animal"}, {1, 3}},
      {"snp before random opens no group", "y ~ herd snp animal\n", {"herd", "animal"}, {}, {1, 3}},
      {"integer words after random are passed over", "y ~ herd random 5 animal\n", {"herd"}, {"animal"}, {1, 3}},
      {"genetic effects in a g group are random terms", "y ~ herd random g ( animal )\n", {"herd"},
       {"animal"}, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh reader per case, so no listing or mark carries over from an earlier case.
    const instructionreader r = runcontentpasses(modeltext(c.modellines));
    EXPECT_EQ(names(r.store, r.names.fixedterms), c.fixed);
    EXPECT_EQ(names(r.store, r.names.randomterms), c.random);
    // The argument is y's place among the real fields (y 1, z 2, age 3, w 4), not its data column,
    // which is 5.
    EXPECT_EQ(markedcolumns(r, 1), c.ymarks);
  }
}

TEST(ModelLines, TraitsWeightsAndCounts) {
  // One "and" on the first line and two on the second give the count of 3 checked below.
  const instructionreader r =
      runcontentpasses(modeltext("y ! weight w ~ herd and\nz ! weight w ~ herd random animal and and\n"));
  EXPECT_EQ(names(r.store, r.names.traits), (strings{"y", "z"}));
  EXPECT_EQ(r.names.traits.entries[2].line, 12);
  EXPECT_EQ(names(r.store, r.names.weights), (strings{"w"}));
  EXPECT_EQ(r.names.weights.entries[1].line, 11);
  // Room follows the words written, not the distinct names. Two "weight" keywords give 2, and
  // "herd" on both lines gives two fixed-term places for one listed name.
  EXPECT_EQ(namesize(r.names.weights), 2);  // room for one weight per keyword "weight"
  EXPECT_EQ(namesize(r.names.fixedterms), 2);   // room for every fixed-term word, repeats included
  EXPECT_EQ(r.settings.nand, 3);
  EXPECT_EQ(markedcolumns(r, 1), (columns{1}));  // the weight field is no term
  // z is real field 2. herd (column 1) and animal (column 3) are marked; the weight w (column 8)
  // is not.
  EXPECT_EQ(markedcolumns(r, 2), (columns{1, 3}));
}

// With herd I, age R and y R, the real columns start right after the single integer field: herd 1,
// age 2. So "y ~ herd age" marks columns 1 and 2 for y, real field 2.
TEST(ModelLines, NoAlphanumericFieldRealColumnsFollowIntegers) {
  const instructionreader r = runcontentpasses("datafile d\nherd I\nage R\ny R\nmodel\ny ~ herd age\nend\n");
  EXPECT_EQ(namesize(r.names.alphafields), 0);
  EXPECT_EQ(markedcolumns(r, 2), (columns{1, 2}));
}

TEST(ModelLines, LineWithoutTraitWordMarksNothing) {
  // Lines of at most three words escape the walk's shape check.
  const instructionreader r = runcontentpasses(modeltext("~ random herd\n~ year\n"));
  EXPECT_EQ(r.names.traits.n, 0);
  EXPECT_EQ(names(r.store, r.names.randomterms), (strings{"herd"}));
  EXPECT_EQ(names(r.store, r.names.fixedterms), (strings{"year"}));
  EXPECT_EQ(markedcolumns(r, 1), columns{});
  EXPECT_EQ(markedcolumns(r, 2), columns{});
}

TEST(ModelLines, TraitNamedLikeAKeywordOrANumber) {
  const std::string msg = " Trait name in MODEL section is a keyword or a number";
  const std::string rename = " Given: Rename the trait in the DATAFILE and MODEL sections";
  // Each case gives a label, the whole file text and the exact report lines expected. Where a
  // report shows the line, it is the buffered line, so "Random" comes back lowercased.
  expectreports({
      {"a keyword, quoted as the line buffer holds it", modeltext("Random ~ herd\n"),
       {" INPUT ERROR on Line number:      11", msg, rename, " Full information:", " random ~ herd"}},
      {"an integer", modeltext("y ~ herd\n305 ~ year\n"),
       {" INPUT ERROR on Line number:      12", msg, rename, " Full information:", " 305 ~ year"}},
      {"a real number", modeltext("1.5 ~ herd\n"),
       {" INPUT ERROR on Line number:      11", msg, rename, " Full information:", " 1.5 ~ herd"}},
      {"with a weight field", modeltext("dyd ! weight w ~ herd\n"),
       {" INPUT ERROR on Line number:      11", msg, rename, " Full information:", " dyd ! weight w ~ herd"}},
      {"found in the counting pass, before a storing-pass error on an earlier line",
       modeltext("q ~ herd\ndyd ~ herd\n"),
       {" INPUT ERROR on Line number:      12", msg, rename, " Full information:", " dyd ~ herd"}},
      {"a line without the tilde keeps the trait rules", modeltext("dyd herd\n"),
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: herd"}},
  });
}

// From these cases, a table name is "cvr" in any letter case followed only by digits, blanks
// allowed between. A bare "cvr", a trailing letter, a shortened prefix or any leading character
// makes it no table name.
TEST(ModelLines, TableNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"cvr1", true},  {"CVR007", true}, {"Cvr12", true}, {"cvr 1", true}, {"cvr", false},
      {"cvr1a", false}, {"cvrx", false}, {"cv1", false},  {"xcvr1", false}};
  // The streamed term names the failing case, since the loop has no SCOPED_TRACE.
  for (const auto& [term, expected] : cases) EXPECT_EQ(content::istablename(term), expected) << term;
}

// A trait must be a real field declared above the MODEL line and matched in exact letter case.
// herd (an integer field), Y, and y placed before its DATAFILE section all fail the same way.
TEST(ModelLines, TraitAndWeightErrors) {
  const std::string hint = " !WEIGHT <field name weight> or ~ expected after trait name";
  expectreports({
      {"a trait that is not declared", modeltext("q ~ herd\n"),
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: q"}},
      {"a trait declared as an integer field", modeltext("herd ~ year\n"),
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: herd"}},
      {"a trait in another letter case", modeltext("Y ~ herd\n"),
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: Y"}},
      {"MODEL above DATAFILE", "model\ny ~ herd\ndatafile d\nherd I\ny R\nend\n",
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: y"}},
      {"a trait on two MODEL lines", modeltext("y ~ herd\ny ~ year\n"),
       {" INPUT ERROR", "  Trait specified in MODEL more than once:", " Given: y"}},
      {"a weight field that is no real field", modeltext("y ! weight herd ~ animal\n"),
       {" INPUT ERROR", " Unknown weight variable found", " Given: herd"}},
      {"two trait words on one line", modeltext("y z\n"),
       {" INPUT ERROR", " Error in MODEL section", " Given: y z", " Full information:", hint}},
      {"a weight field after another qualifier than weight", modeltext("! missing y\n"),
       {" INPUT ERROR", " Error in MODEL section", " Given: ! missing y", " Full information:", hint}},
  });
}

// Term reports quote either the offending word or the whole line. Three-way and random-regression
// reports give the whole line, unknown terms only the word.
TEST(ModelLines, TermErrors) {
  expectreports({
      {"a real number that names no field", modeltext("y ~ 1.5 herd\n"),
       {" INPUT ERROR", " Unknown fixed model term found", " Given: 1.5"}},
      {"no covariable table name", modeltext("y ~ herd cvr1a\n"),
       {" INPUT ERROR", " Unknown fixed model term found", " Given: cvr1a"}},
      {"an unknown second word of a pair", modeltext("y ~ herd * q\n"),
       {" INPUT ERROR", " Unknown fixed model term found", " Given: q"}},
      {"a three-way fixed interaction", modeltext("y ~ herd * year * animal\n"),
       {" INPUT ERROR", " Three-way interaction found. Only two-way nested regression is supported.",
        " Given: y ~ herd * year * animal"}},
      {"a star after a pair", modeltext("y ~ herd * year *\n"),
       {" INPUT ERROR", " Three-way interaction found. Only two-way nested regression is supported.",
        " Given: y ~ herd * year *"}},
      {"a pair whose written span is over 19 characters", modeltext("y ~ herd      *      year\n"),
       {" INPUT ERROR", " Nested-regression term > 19 characters (too long)", " Given: herd      *      year"}},
      {"a star as the last word after a fixed term", modeltext("y ~ herd *\n"),
       {" INPUT ERROR on Line number:      11", " Error in MODEL section", " Full information:", " y ~ herd *"}},
      {"a star as the last word after a random term", modeltext("y ~ herd random animal *\n"),
       {" INPUT ERROR on Line number:      11", " Error in MODEL section", " Full information:",
        " y ~ herd random animal *"}},
      {"the integer 0 as a random term", modeltext("y ~ herd random 0\n"),
       {" INPUT ERROR", " Unknown random model term found", " Given: 0"}},
      {"a word beginning with a slash as a random term", modeltext("y ~ herd random /x\n"),
       {" INPUT ERROR", " Unknown random model term found", " Given: /x"}},
      {"a three-way random interaction", modeltext("y ~ herd random herd * age * animal\n"),
       {" INPUT ERROR", " Three-way interaction found. Only two-way random regression is supported.",
        " Given: y ~ herd random herd * age * animal"}},
      {"two classes", modeltext("y ~ herd random herd * year\n"),
       {" INPUT ERROR", " Interaction is not a random regression. Currently not supported.",
        " Given: y ~ herd random herd * year"}},
      {"two covariables", modeltext("y ~ herd random age * cvr3\n"),
       {" INPUT ERROR", " Interaction is not a random regression. Currently not supported.",
        " Given: y ~ herd random age * cvr3"}},
      {"a star right after random", modeltext("y ~ herd random * age\n"),
       {" INPUT ERROR", " Interaction is not a random regression. Currently not supported.",
        " Given: y ~ herd random * age"}},
  });
}

}  // namespace
}  // namespace tvx
