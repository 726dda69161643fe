// Instruction files run through the program: accepted models reach the pedigree step, rejected
// ones print their input-error report and end with exit status 1.
#include <gtest/gtest.h>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace {

using tvxtest::isabortline;
using tvxtest::lines;
using tvxtest::readfile;
using tvxtest::runprogram;
using tvxtest::scratchdir;
using tvxtest::writefile;
using strings = std::vector<std::string>;

const std::string datafile = "DATAFILE data.txt\nanimal I\nherd I\nbreed A\nmilk T\nage R\nwt R\n";
const std::string pedfile = "PEDFILE ped.txt\nanimal I\nsire I\ndam I\n";
// g(animal) is written without blanks around the parentheses, as these runs feed it to the
// program.
const std::string model = "MODEL\nmilk ~ herd age random g(animal)\n";

// The base file with its MODEL line replaced by modelline (when given) and extra sections
// placed before END.
std::string basefile(const std::string& modelline = "", const std::string& extra = "") {
  // Any extra sections go between MODEL and END. The four-line PEDFILE section stays in every file
  // built here.
  return datafile + pedfile + (modelline.empty() ? model : "MODEL\n" + modelline + "\n") + extra + "END\n";
}

struct runcase {
  const char* what;
  std::string text;
  strings report;  // the report from its INPUT ERROR line to the line before the date line;
                   // empty for an accepted file
};

// The lines of out from the last report's empty first line on; empty when there is none.
strings lastreport(const std::string& out) {
  // Counting down from the last line and stopping at k = 1 keeps all[k - 1] in range. It finds the
  // last " INPUT ERROR" line (rfind at 0 is a prefix test) that follows an empty line, and returns
  // from that empty line to the end.
  const strings all = lines(out);
  for (std::size_t k = all.size(); k-- > 1;)
    if (all[k].rfind(" INPUT ERROR", 0) == 0 && all[k - 1].empty())
      return {all.begin() + static_cast<std::ptrdiff_t>(k - 1), all.end()};
  return {};
}

// Each case gets its own scratch directory holding case.inp, and the program runs there with that
// name as its argument.
void runcases(const std::vector<runcase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = scratchdir("contentrun");
    writefile(dir + "/case.inp", c.text);
    auto r = runprogram({"case.inp"}, dir);
    // An accepted file must print no input error, reach the pedigree reading step and not end with
    // status 1.
    if (c.report.empty()) {
      EXPECT_EQ(r.out.find("INPUT ERROR"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("* Reading pedigree file ..."), std::string::npos) << r.out;
      EXPECT_NE(r.status, 1);
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.out;
    const strings report = lastreport(r.out);
    // The report is the expected lines plus three: the empty line in front, the abort line and a
    // closing empty line.
    ASSERT_EQ(report.size(), c.report.size() + 3) << r.out;
    EXPECT_EQ(report.front(), "");
    // Only the middle lines are compared word for word; the abort line is checked by isabortline,
    // not by its text.
    EXPECT_EQ(strings(report.begin() + 1, report.end() - 2), c.report);
    EXPECT_TRUE(isabortline(report[report.size() - 2])) << report[report.size() - 2];
    EXPECT_EQ(report.back(), "");
  }
}

TEST(ContentRun, ModelLines) {
  // MODEL placed first, so milk is read before the DATAFILE section that declares it.
  const std::string modelhead = "MODEL\nmilk ~ herd random g(animal)\n";
  runcases({
      {"the base file", basefile(), {}},
      {"an unknown fixed term", basefile("milk ~ herd season random g(animal)"),
       {" INPUT ERROR", " Unknown fixed model term found", " Given: season"}},
      {"a three-way interaction", basefile("milk ~ herd * breed * age random g(animal)"),
       {" INPUT ERROR", " Three-way interaction found. Only two-way nested regression is supported.",
        " Given: milk ~ herd * breed * age random g(animal)"}},
      {"a random interaction of two classes", basefile("milk ~ age random g(animal) herd * breed"),
       {" INPUT ERROR", " Interaction is not a random regression. Currently not supported.",
        " Given: milk ~ age random g(animal) herd * breed"}},
      {"a random regression", basefile("milk ~ herd random g(animal) animal * age"), {}},
      {"a covariable table name", basefile("milk ~ herd cvr12 random g(animal)"), {}},
      {"a trait not declared in the DATAFILE section", basefile("fat ~ herd random g(animal)"),
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: fat"}},
      {"MODEL above DATAFILE", modelhead + datafile + pedfile + "END\n",
       {" INPUT ERROR", " Trait in MODEL not in datafile", " Given: milk"}},
      {"a weight field", basefile("milk !weight wt ~ herd random g(animal)"), {}},
      {"a weight field that is no real field", basefile("milk !weight herd ~ age random g(animal)"),
       {" INPUT ERROR", " Unknown weight variable found", " Given: herd"}},
      {"a trait on two lines", basefile("milk ~ herd random g(animal)\nmilk ~ age"),
       {" INPUT ERROR", "  Trait specified in MODEL more than once:", " Given: milk"}},
      {"a star as the last word", basefile("milk ~ herd random g(animal) age *"),
       {" INPUT ERROR on Line number:      13", " Error in MODEL section", " Full information:",
        " milk ~ herd random g(animal) age *"}},
  });
}

TEST(ContentRun, ModelLineWithTwoTraitsInShortFile) {
  // No line has four words, so the walk's own syntax check does not look at word 2.
  runcases({
      {"two trait words", "DATAFILE d\nmilk T\nfat T\nMODEL\nmilk fat\nEND\n",
       {" INPUT ERROR", " Error in MODEL section", " Given: milk fat", " Full information:",
        " !WEIGHT <field name weight> or ~ expected after trait name"}},
  });
}

TEST(ContentRun, DatafileLetters) {
  const std::string fields = "animal I\nherd I\nbreed A\nmilk T\nage R\n";
  auto withfields = [&](const std::string& more) {
    return "DATAFILE data.txt\n" + fields + more + pedfile + model + "END\n";
  };
  runcases({
      {"an unknown letter", withfields("wt X\n"),
       {" INPUT ERROR on Line number:       7", " Type of variable not recognized", " Given: X",
        " Full information:", " wt X"}},
      {"one name with two types", withfields("herd R\n"),
       {" INPUT ERROR on Line number:       7", " Name occurs with multiple types A, I or R",
        " Given: herd"}},
      {"one name twice", withfields("herd I\n"),
       {" INPUT ERROR on Line number:       7", " Same name used more than once", " Given: herd",
        " Full information:", " herd I"}},
  });

  // A field with no type letter is accepted with a warning instead of failing.
  const std::string dir = scratchdir("contentrun");
  writefile(dir + "/case.inp", withfields("wt\n"));
  auto r = runprogram({"case.inp"}, dir);
  EXPECT_EQ(r.out.find("INPUT ERROR"), std::string::npos) << r.out;
  const strings warning = {
      "  WARNING: Field type is missing! Analysis continues assuming field type is", " integer. Line: wt"};
  strings twice = warning;
  twice.insert(twice.end(), warning.begin(), warning.end());
  // The two-line warning shows twice in fort.9, and the loop below counts it twice on standard
  // output as well.
  EXPECT_EQ(lines(readfile(dir + "/fort.9")), twice);
  const strings out = lines(r.out);
  std::size_t seen = 0;
  // Counts adjacent line pairs; k + 1 < size keeps out[k + 1] in range and also handles empty
  // output.
  for (std::size_t k = 0; k + 1 < out.size(); ++k)
    if (out[k] == warning[0] && out[k + 1] == warning[1]) ++seen;
  EXPECT_EQ(seen, 2u) << r.out;
}

TEST(ContentRun, IdFields) {
  runcases({
      {"a PEDFILE type word", datafile + "PEDFILE ped.txt\nanimal Int\n" + model + "END\n",
       {" INPUT ERROR on Line number:       9",
        " Type of variable in pedfile section not correct (must be A or I)", " Given: Int",
        " Full information:", " animal Int"}},
      {"a PEDFILE letter against the DATAFILE type", datafile + "PEDFILE ped.txt\nanimal A\n" + model + "END\n",
       {" INPUT ERROR on Line number:       9",
        " Animal specified in datafile with type \"I\", but in another file with \"A\":", " Given: animal"}},
      {"an ERMFILE type word", basefile("", "ERMFILE geno.txt\nanimal X\n"),
       {" INPUT ERROR on Line number:      15",
        " Type of variable in ext rel mat file not correct (must be A or I)", " Given: X",
        " Full information:", " animal X"}},
      {"an ERMFILE letter against the DATAFILE type", basefile("", "ERMFILE geno.txt\nbreed I\n"),
       {" INPUT ERROR on Line number:      15",
        " Animal specified in datafile with type \"A\", but in another file with \"I\":", " Given: breed"}},
      {"an SNPFILE type word", basefile("", "SNPFILE\nanimal X\n"),
       {" INPUT ERROR on Line number:      15",
        " Type of variable in SNP covariate file not correct (must be A or I)", " Given: X",
        " Full information:", " animal X"}},
  });
}

// A COMBINE line reads "<model effect> ~ <traits>". The effect must be a model term and each trait
// a MODEL trait. TRAITEBV accepts fat, which no MODEL line names, but refuses milk written twice.
TEST(ContentRun, CombineAndTraitebv) {
  runcases({
      {"a COMBINE line and TRAITEBV names", basefile("", "COMBINE\nherd ~ milk\nTRAITEBV\nmilk\nfat\n"), {}},
      {"a term not in the model", basefile("", "COMBINE\nyear ~ milk\n"),
       {" INPUT ERROR", "  Term in COMBINE not in the model of a trait.", " Given: year ~ milk"}},
      {"a line without a tilde", basefile("", "COMBINE\nherd milk\n"),
       {" INPUT ERROR on Line number:      15", "  Line in COMBINE not correctly specified.",
        " Given: herd milk", " Full information:", "  <model effect> ~ <trait1> <trait2> ..."}},
      {"a trait not in the model", basefile("", "COMBINE\nanimal ~ fat\n"),
       {" INPUT ERROR", "  Trait in COMBINE not in the MODEL section.", " Given: animal ~ fat",
        " Full information:", " fat"}},
      {"a TRAITEBV name twice", basefile("", "TRAITEBV\nmilk\nmilk\n"),
       {" INPUT ERROR on Line number:      16", " Same name used more than once", " Full information:",
        " milk"}},
  });
}

}  // namespace
