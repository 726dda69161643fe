// Field declarations: the DATAFILE fields with their type letters and the missing-type
// warning, and the ID fields of the PEDFILE, ERMFILE, ERMPEDFILE and SNPFILE sections with
// their type checks against the DATAFILE fields.
#include <gtest/gtest.h>

#include <cstdio>

#include "instruction/contenttest.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::names;
using tvxtest::readfile;
using tvxtest::reportlines;
using tvxtest::errorcase;
using tvxtest::expectreports;
using tvxtest::runcontentstage;
using tvxtest::runcontentpasses;
using strings = std::vector<std::string>;

TEST(DatafileFields, ListsByTypeLetter) {
  const instructionreader r = runcontentpasses(
      "herd I\ndatafile d\nmilk T\nfat R\nHerd I\nherd I extra\nid A\nbreed A\nend\n");
  EXPECT_EQ(names(r.store, r.names.realfields), (strings{"milk", "fat"}));
  EXPECT_EQ(names(r.store, r.names.integerfields), (strings{"Herd", "herd"}));  // the line above the section is ignored
  EXPECT_EQ(names(r.store, r.names.alphafields), (strings{"id", "breed"}));
  EXPECT_EQ(r.names.integerfields.entries[2].line, 6);
  EXPECT_EQ(r.names.integerfields.entries[2].firstpos, 1);
  EXPECT_EQ(r.names.integerfields.entries[2].lastpos, 4);

  // A name that is a keyword is compared as written, like any other name.
  const instructionreader keywords = runcontentpasses("datafile d\nAlpha I\nalpha R\nSnp A\nend\n");
  EXPECT_EQ(names(keywords.store, keywords.names.integerfields), (strings{"Alpha"}));
  EXPECT_EQ(names(keywords.store, keywords.names.realfields), (strings{"alpha"}));
  EXPECT_EQ(names(keywords.store, keywords.names.alphafields), (strings{"Snp"}));
}

// The "! integer" after "herd" is no type letter, so both "herd" and "animal" draw the warning.
// The warning comes once in each of the two passes, so each pair appears twice.
TEST(DatafileFields, MissingTypeLetterWarnsInEachPass) {
  // As a stage in a scratch directory, which takes the warning file.
  const std::string dir = tvxtest::scratchdir("missingtype");
  instructionreader r;
  // It runs in process in the scratch directory, so that the warning file fort.9 is written there.
  auto run =
      tvxtest::runinprocess([&] { r = runcontentpasses("datafile d\nherd ! integer\ny R\nanimal\nend\n"); }, dir);
  ASSERT_EQ(run.status, 0) << run.out;
  const strings warnings = {
      "  WARNING: Field type is missing! Analysis continues assuming field type is",
      " integer. Line: herd ! integer",
      "  WARNING: Field type is missing! Analysis continues assuming field type is",
      " integer. Line: animal",
  };
  // The expected text is the warnings of the first pass followed by those of the second.
  strings twice = warnings;
  twice.insert(twice.end(), warnings.begin(), warnings.end());
  EXPECT_EQ(lines(readfile(dir + "/fort.9")), twice);
  EXPECT_EQ(lines(run.out), twice);
  // The fields are integer fields and keep their lines.
  EXPECT_EQ(names(r.store, r.names.integerfields), (strings{"herd", "animal"}));
  EXPECT_EQ(r.names.integerfields.entries[1].line, 2);
  EXPECT_EQ(r.names.integerfields.entries[2].line, 4);
}

TEST(DatafileFields, Errors) {
  expectreports({
      {"a lower-case type letter, already in the counting pass", "datafile d\nherd i\nend\n",
       {" INPUT ERROR on Line number:       2", " Type of variable not recognized", " Given: i",
        " Full information:", " herd i"}},
      {"a type word that is no letter", "datafile d\nherd Int\nend\n",
       {" INPUT ERROR on Line number:       2", " Type of variable not recognized", " Given: Int",
        " Full information:", " herd Int"}},
      {"a counting-pass error is reported before a storing-pass one on an earlier line",
       "datafile d\nherd I\nherd I\nx Int\nend\n",
       {" INPUT ERROR on Line number:       4", " Type of variable not recognized", " Given: Int",
        " Full information:", " x Int"}},
      {"one name with two types", "datafile d\nherd I\ny R\nherd R\nend\n",
       {" INPUT ERROR on Line number:       4", " Name occurs with multiple types A, I or R", " Given: herd"}},
      {"an alphanumeric name declared again as an integer", "datafile d\nb A\nb I\nend\n",
       {" INPUT ERROR on Line number:       3", " Name occurs with multiple types A, I or R", " Given: b"}},
      {"one name twice with one type", "datafile d\nherd I\nherd I\nend\n",
       {" INPUT ERROR on Line number:       3", " Same name used more than once", " Given: herd",
        " Full information:", " herd I"}},
      // Keyword names: the line buffer holds the first word lower-cased, the name is as written.
      {"a keyword name twice", "datafile d\nAlpha I\nAlpha I\nend\n",
       {" INPUT ERROR on Line number:       3", " Same name used more than once", " Given: Alpha",
        " Full information:", " alpha I"}},
      {"a keyword name with two types", "datafile d\nMethod I\ny R\nMethod R\nend\n",
       {" INPUT ERROR on Line number:       4", " Name occurs with multiple types A, I or R", " Given: Method"}},
  });
}

// Each case names its section's list through a member pointer, so one loop checks all sections.
// The size is the room the counting pass makes, which can be larger than the names stored: the
// repeated PEDFILE "animal" is stored once but takes room for 3. A type conflict is checked only
// against the DATAFILE fields declared above the line, and only against integer or alphanumeric
// ones.
TEST(IdFields, Declarations) {
  struct idcase {
    const char* what;
    std::string text;
    namelist fieldnames::*list;
    strings expected;
    std::int32_t size;  // room made by the counting pass
  };
  const std::vector<idcase> cases = {
      {"a repeated PEDFILE name is stored once", "pedfile p\nanimal I\nsire I\nanimal A\nend\n",
       &fieldnames::pedigreefields, {"animal", "sire"}, 3},
      {"an ERMFILE line beginning with ! declares nothing; a repeat is stored once",
       "ermfile g\n! construct\nanimal I\nanimal i\nend\n", &fieldnames::ermfields, {"animal"}, 1},
      {"ERMPEDFILE fields", "ermpedfile e\nanimal I\nsire\nend\n", &fieldnames::ermpedigreefields,
       {"animal", "sire"}, 2},
      {"only the line after the SNPFILE section line declares", "snpfile\nanimal I\nSNP1 f1\nSNP2 f2\nend\n",
       &fieldnames::snpfields, {"animal"}, 1},
      {"an SNPFILE section without an ID line", "snpfile\nend\n", &fieldnames::snpfields, {}, 0},
      {"a PEDFILE section without content lines", "pedfile p\nend\n", &fieldnames::pedigreefields, {}, 0},
      {"a DATAFILE section below passes a conflicting letter",
       "pedfile p\nanimal A\ndatafile d\nanimal I\nend\n", &fieldnames::pedigreefields, {"animal"}, 1},
      {"names in another letter case do not conflict", "datafile d\nanimal I\npedfile p\nAnimal A\nend\n",
       &fieldnames::pedigreefields, {"Animal"}, 1},
      {"a real DATAFILE field is not checked", "datafile d\nanimal T\nermfile g\nanimal I\nend\n",
       &fieldnames::ermfields, {"animal"}, 1},
      {"the same letter in both places", "datafile d\nb A\nermpedfile e\nb a\nend\n", &fieldnames::ermpedigreefields,
       {"b"}, 1},
      {"a keyword name is compared as written", "datafile d\nAlpha I\npedfile p\nAlpha I\nalpha I\nAlpha\nend\n",
       &fieldnames::pedigreefields, {"Alpha", "alpha"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const instructionreader r = runcontentpasses(c.text);
    // This dereferences the member pointer on this reader's field names.
    EXPECT_EQ(names(r.store, r.names.*c.list), c.expected);
    EXPECT_EQ(namesize(r.names.*c.list), c.size);
  }
}

TEST(IdFields, PedigreeFieldTypes) {
  const instructionreader r = runcontentpasses("pedfile p\nanimal I\nsire i\nid a\ndam\nsire\nanimal A\nend\n");
  EXPECT_EQ(names(r.store, r.names.pedigreefields), (strings{"animal", "sire", "id", "dam"}));
  // A repeat with a letter replaces the code, a repeat without one leaves it.
  EXPECT_EQ(r.settings.pedfieldtype.values, (std::vector<std::int32_t>{0, 2, 1, 2, 0, 0, 0, 0, 0}));
}

// Each section has its own wording for a bad type word, and a line starting with "!" counts as one
// here, unlike in ERMFILE. A second ID field is refused even when it comes in a new ERMFILE or
// SNPFILE section line. The SNPFILE report gives no "Given" line.
TEST(IdFields, Errors) {
  expectreports({
      {"a PEDFILE type word that is no letter", "pedfile p\nanimal Int\nend\n",
       {" INPUT ERROR on Line number:       2",
        " Type of variable in pedfile section not correct (must be A or I)", " Given: Int",
        " Full information:", " animal Int"}},
      {"a PEDFILE line beginning with !", "pedfile p\n! construct\nend\n",
       {" INPUT ERROR on Line number:       2",
        " Type of variable in pedfile section not correct (must be A or I)", " Given: construct",
        " Full information:", " ! construct"}},
      {"an ERMPEDFILE type word", "ermpedfile e\nanimal X\nend\n",
       {" INPUT ERROR on Line number:       2",
        " Type of variable in ext rel mat file not correct (must be A or I)", " Given: X",
        " Full information:", " animal X"}},
      {"an SNPFILE type word", "snpfile\nanimal X\nSNP1 f\nend\n",
       {" INPUT ERROR on Line number:       2",
        " Type of variable in SNP covariate file not correct (must be A or I)", " Given: X",
        " Full information:", " animal X"}},
      {"declared I in the data file and A here", "datafile d\nanimal I\npedfile p\nanimal A\nend\n",
       {" INPUT ERROR on Line number:       4",
        " Animal specified in datafile with type \"I\", but in another file with \"A\":", " Given: animal"}},
      {"a keyword name declared I in the data file and A here", "datafile d\nSnp I\npedfile p\nSnp A\nend\n",
       {" INPUT ERROR on Line number:       4",
        " Animal specified in datafile with type \"I\", but in another file with \"A\":", " Given: Snp"}},
      {"declared A in the data file and I here", "datafile d\nb A\nermfile g\nb I\nend\n",
       {" INPUT ERROR on Line number:       4",
        " Animal specified in datafile with type \"A\", but in another file with \"I\":", " Given: b"}},
      {"a second ERMFILE ID field", "ermfile g\nanimal I\nermfile h\nid I\nend\n",
       {" INPUT ERROR on Line number:       4", " Only one ID field can be declared for the ext rel mat file",
        " Given: id", " Full information:", " id I"}},
      {"a second SNPFILE ID field", "snpfile\nanimal I\nSNP1 f\nsnpfile\nid\nSNP2 g\nend\n",
       {" INPUT ERROR on Line number:       5",
        " Only one ID field can be declared for the SNP covariate files", " Full information:", " id"}},
  });
}

}  // namespace
}  // namespace tvx
