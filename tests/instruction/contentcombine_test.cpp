// COMBINE lines and TRAITEBV names, and the content lines of sections without a branch.
#include <gtest/gtest.h>

#include "instruction/contenttest.h"
#include "instruction/instrtest.h"

namespace tvx {
namespace {

using tvxtest::errorcase;
using tvxtest::expectreports;
using tvxtest::names;
using tvxtest::reportlines;
using tvxtest::runcontentstage;
using tvxtest::runcontentpasses;
using strings = std::vector<std::string>;
using row = std::vector<std::int32_t>;

// Two traits y and z; fixed terms herd 1, year 2; random term animal (effect 3). The COMBINE
// section line is line 10, its content lines follow.
const std::string modelpart =
    "datafile d\nherd I\nyear I\nanimal I\ny R\nz R\nmodel\n"
    "y ~ herd random animal\nz ~ year herd random animal\ncombine\n";

std::string combinetext(const std::string& combinelines) { return modelpart + combinelines + "end\n"; }

// Copies the combinations table into plain rows, reading it 1-based up to nrows by ncols, so a
// case can compare the whole table in one check; with no rows it gives an empty list.
std::vector<row> combinationrows(const instructionsettings& s) {
  std::vector<row> out;
  const auto& t = s.combinations;
  for (std::int32_t i = 1; i <= t.nrows; ++i) {
    row one;
    for (std::int32_t c = 1; c <= t.ncols; ++c) one.push_back(t(i, c));
    out.push_back(one);
  }
  return out;
}

// Each row holds the term's effect number, then the trait numbers (y 1, z 2), padded with 0. For
// example, "herd ~ z" gives {1, 2, 0}, "year ~" gives {2, 0, 0}, and "animal ~ z z" keeps the
// repeat as {3, 2, 2}.
TEST(CombineLines, Rows) {
  struct combinecase {
    const char* what;
    std::string text;
    std::vector<row> rows;
  };
  const std::vector<combinecase> cases = {
      {"fixed and random terms with their traits",
       combinetext("animal ~ y z\nherd ~ z\nyear ~\nanimal ~ z z\n"),
       {{3, 1, 2}, {1, 2, 0}, {2, 0, 0}, {3, 2, 2}}},
      {"a term that is fixed on one line and random on another counts as random",
       "datafile d\nherd I\nanimal I\ny R\nz R\nmodel\ny ~ herd random animal\nz ~ animal random herd\n"
       "combine\nherd ~ y\nend\n",
       {{4, 1, 0}}},  // fixed herd, animal; random animal, herd
      {"no COMBINE section", combinetext(""), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const instructionreader r = runcontentpasses(c.text);
    EXPECT_EQ(r.settings.numcomb, static_cast<std::int32_t>(c.rows.size()));
    // The table has one column for the term and one for each trait of the MODEL section, so it
    // keeps three columns even when there are no COMBINE lines.
    EXPECT_EQ(r.settings.combinations.ncols, 3);
    EXPECT_EQ(combinationrows(r.settings), c.rows);
  }
}

// Only the syntax errors carry a line number. A first word that names no model term is reported as
// an unknown term, even when the line also lacks a tilde ("q y"). A line fails the syntax only
// when that word is a term.
TEST(CombineLines, Errors) {
  const std::string syntaxhint = "  <model effect> ~ <trait1> <trait2> ...";
  const std::vector<errorcase> cases = {
      {"a COMBINE section above the MODEL section",
       "datafile d\nherd I\ny R\ncombine\nherd ~ y\nmodel\ny ~ herd\nend\n",
       {" INPUT ERROR", "  Term in COMBINE not in the model of a trait.", " Given: herd ~ y"}},
      {"a line beginning with a tilde", combinetext("~ y\n"),
       {" INPUT ERROR", "  Term in COMBINE not in the model of a trait.", " Given: ~ y"}},
      {"a term that fails the syntax too is reported as a term", combinetext("q y\n"),
       {" INPUT ERROR", "  Term in COMBINE not in the model of a trait.", " Given: q y"}},
      {"a term without a tilde", combinetext("herd y\n"),
       {" INPUT ERROR on Line number:      11", "  Line in COMBINE not correctly specified.",
        " Given: herd y", " Full information:", syntaxhint}},
      {"a term alone", combinetext("herd\n"),
       {" INPUT ERROR on Line number:      11", "  Line in COMBINE not correctly specified.",
        " Given: herd", " Full information:", syntaxhint}},
      {"an interaction whose first word is a term", combinetext("herd*year ~ y\n"),
       {" INPUT ERROR on Line number:      11", "  Line in COMBINE not correctly specified.",
        " Given: herd*year ~ y", " Full information:", syntaxhint}},
      {"traits separated by commas", combinetext("herd ~ y , z\n"),
       {" INPUT ERROR", "  Trait in COMBINE not in the MODEL section.", " Given: herd ~ y , z",
        " Full information:", " ,"}},
      {"a trait in another letter case", combinetext("herd ~ y Z\n"),
       {" INPUT ERROR", "  Trait in COMBINE not in the MODEL section.", " Given: herd ~ y Z",
        " Full information:", " Z"}},
      {"more traits than the row has columns", combinetext("herd ~ y z y\n"),
       {" INPUT ERROR on Line number:      11", "  More traits in COMBINE line than in the MODEL section.",
        " Given: herd ~ y z y"}},
  };
  expectreports(cases);
}

// Only the first word of a TRAITEBV line is stored, so "fat extra" gives "fat". A name given again
// stops the stage with status 1, and the report shows the whole line.
TEST(TraitebvNames, ListAndRepeat) {
  const instructionreader r = runcontentpasses("traitebv\nmilk\nfat extra\nend\n");
  EXPECT_EQ(names(r.store, r.names.traitebv), (strings{"milk", "fat"}));
  EXPECT_EQ(r.settings.ntraitebv, 2);

  // An empty section stores no names.
  EXPECT_EQ(namesize(runcontentpasses("traitebv\nend\n").names.traitebv), 0);

  auto run = runcontentstage("traitebv\nmilk\nfat\nmilk 2\nend\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(reportlines(run.out), (strings{" INPUT ERROR on Line number:       4", " Same name used more than once",
                                     " Given: milk", " Full information:", " milk 2"}));
}

TEST(OtherSections, ContentLineRunsItsSectionToTheLastLine) {
  instructionreader r = tvxtest::loadtext("solving\nfoo\nend\nx\n");
  // The section's last line becomes the last line of the text (4), not its "end" line (3).
  contentline(r, linetext(r.store, 2), 2, kw_solving);
  EXPECT_EQ(r.sections.lastline[kw_solving], 4);
  // Above the first section line nothing happens.
  contentline(r, linetext(r.store, 4), 4, 0);
  EXPECT_EQ(r.sections.lastline[0], 0);
  EXPECT_EQ(r.sections.lastline[kw_solving], 4);
}

}  // namespace
}  // namespace tvx
