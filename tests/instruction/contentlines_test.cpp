// The content-line interpreter on a whole instruction file: the lists, tables and word kinds
// that one realistic file leaves, and the typing of the MODEL words.
#include <gtest/gtest.h>

#include "instruction/contenttest.h"

namespace tvx {
namespace {

using tvxtest::markedcolumns;
using tvxtest::names;
using tvxtest::runcontentpasses;
using strings = std::vector<std::string>;

struct kindvalue {
  std::int32_t type, value;
  bool operator==(const kindvalue&) const = default;
};

void PrintTo(const kindvalue& kv, std::ostream* os) { *os << "{" << kv.type << "," << kv.value << "}"; }

// The words of line iline as (kind number, value) pairs.
std::vector<kindvalue> linekinds(const wordtable& words, std::int32_t iline) {
  std::vector<kindvalue> out;
  for (std::int32_t k = 1; k <= wordcount(words, iline); ++k)
    out.push_back({kindnumber(wordat(words, k, iline).kind), wordat(words, k, iline).value});
  return out;
}

TEST(ContentLines, RealisticFile) {
  const instructionreader r = runcontentpasses(tvxtest::readfile(tvxtest::fixture("instruction/dairy.inp")));

  EXPECT_EQ(names(r.store, r.names.integerfields), (strings{"animal", "herd"}));
  EXPECT_EQ(names(r.store, r.names.alphafields), (strings{"breed"}));
  EXPECT_EQ(names(r.store, r.names.realfields), (strings{"milk", "fat", "wt", "age"}));
  EXPECT_EQ(names(r.store, r.names.traits), (strings{"milk", "fat"}));
  EXPECT_EQ(names(r.store, r.names.weights), (strings{"wt"}));
  EXPECT_EQ(names(r.store, r.names.fixedterms), (strings{"herd", "age", "herd*breed", "cvr1"}));
  EXPECT_EQ(names(r.store, r.names.randomterms), (strings{"animal", "herd*age", "breed"}));
  EXPECT_EQ(names(r.store, r.names.covariables), (strings{"age"}));
  EXPECT_EQ(names(r.store, r.names.pedigreefields), (strings{"animal", "sire", "dam"}));
  EXPECT_EQ(names(r.store, r.names.traitebv), (strings{"milk"}));
  EXPECT_EQ(r.settings.pedfieldtype[1], 1);
  EXPECT_EQ(r.settings.pedfieldtype[2], 1);
  EXPECT_EQ(r.settings.pedfieldtype[3], 1);
  EXPECT_EQ(r.settings.pedfieldtype[4], 0);

  // Columns: animal 1, herd 2, breed 3, milk 4, fat 5, wt 6, age 7. The weight is no term and
  // the covariable table cvr1 has no column.
  EXPECT_EQ(markedcolumns(r, 1), (std::vector<std::int32_t>{1, 2, 3, 7}));
  EXPECT_EQ(markedcolumns(r, 2), (std::vector<std::int32_t>{1, 2, 3}));

  // herd is fixed term 1; animal random term 1 after four fixed terms.
  ASSERT_EQ(r.settings.numcomb, 2);
  ASSERT_EQ(r.settings.combinations.ncols, 3);
  EXPECT_EQ(r.settings.combinations(1, 1), 1);
  EXPECT_EQ(r.settings.combinations(1, 2), 1);
  EXPECT_EQ(r.settings.combinations(1, 3), 2);
  EXPECT_EQ(r.settings.combinations(2, 1), 5);
  EXPECT_EQ(r.settings.combinations(2, 2), 2);
  EXPECT_EQ(r.settings.combinations(2, 3), 0);

  EXPECT_EQ(r.settings.intrownumber, 3);
  EXPECT_EQ(r.settings.alpharownumber, 4);
  EXPECT_EQ(r.settings.realrownumber, 8);
  EXPECT_EQ(r.settings.ntraitebv, 1);

  // MODEL line 1: milk ! weight wt ~ herd age herd * breed random g ( animal ) herd * age
  const std::vector<kindvalue> milkline = {
      {4, 1}, {2, 5}, {1, 54}, {9, 0}, {2, 6}, {3, 2}, {4, 4}, {3, 2}, {2, 8}, {7, 1},
      {1, 9}, {1, 44}, {2, 2}, {3, 1}, {2, 3}, {3, 2}, {2, 8}, {4, 4}};
  EXPECT_EQ(linekinds(r.words, 14), milkline);
  // MODEL line 2: fat ~ herd cvr1 random g ( animal ) snp ( SNP1 ) breed
  const std::vector<kindvalue> fatline = {
      {4, 2}, {2, 6}, {3, 2}, {9, 0}, {1, 9}, {1, 44}, {2, 2}, {3, 1}, {2, 3}, {1, 79}, {2, 2},
      {9, 0}, {2, 3}, {7, 1}};
  EXPECT_EQ(linekinds(r.words, 15), fatline);
}

TEST(ContentLines, ModelWordTyping) {
  const instructionreader r = runcontentpasses(
      "datafile d\nanimal I\nherd I\ny R\nage R\nw R\n"
      "model\ny ~ herd age random animal\nage ! weight w ~ herd y\nend\n");
  // y kind 4 with its number among the real fields, herd 3, age 4 and a covariable entry, animal 3.
  EXPECT_EQ(linekinds(r.words, 8),
            (std::vector<kindvalue>{{4, 1}, {2, 6}, {3, 2}, {4, 2}, {1, 9}, {3, 1}}));
  // The weight field stays text; the trait age gets no new covariable entry, y as the last word
  // of its line does.
  EXPECT_EQ(linekinds(r.words, 9),
            (std::vector<kindvalue>{{4, 2}, {2, 5}, {1, 54}, {9, 0}, {2, 6}, {3, 2}, {4, 1}}));
  EXPECT_EQ(names(r.store, r.names.covariables), (strings{"age", "y"}));
  EXPECT_EQ(r.names.covariables.entries[1].line, 8);
}

TEST(ContentLines, TypingEdges) {
  struct typingcase {
    const char* what;
    std::string text;
    std::int32_t iline;
    std::vector<kindvalue> kinds;
    strings covs;
  };
  const std::vector<typingcase> cases = {
      {"a real field in a pair gets its kind but no covariable entry, in either order",
       "datafile d\nherd I\nage R\ny R\nmodel\ny ~ herd * age age*herd\nend\n", 6,
       {{4, 2}, {2, 6}, {3, 1}, {2, 8}, {4, 1}, {4, 1}, {2, 8}, {3, 1}}, {}},
      {"the same covariable on two lines is listed once, at its first use",
       "datafile d\nage R\ny R\nz R\nmodel\ny ~ age\nz ~ age\nend\n", 7,
       {{4, 3}, {2, 6}, {4, 1}}, {"age"}},
      {"the trait used again as a covariable is listed",
       "datafile d\ny R\nmodel\ny ~ y\nend\n", 4, {{4, 1}, {2, 6}, {4, 1}}, {"y"}},
      {"an alphanumeric field gets kind 7",
       "datafile d\nb A\ny R\nmodel\ny ~ b\nend\n", 5, {{4, 1}, {2, 6}, {7, 1}}, {}},
      {"words of an snp group are typed when they name a field",
       "datafile d\nanimal I\nage R\ny R\nmodel\ny ~ animal random snp ( age ) animal\nend\n", 6,
       {{4, 2}, {2, 6}, {3, 1}, {1, 9}, {1, 79}, {2, 2}, {4, 1}, {2, 3}, {3, 1}}, {"age"}},
      {"a field named like a keyword or a number is never typed",
       "datafile d\nvar I\n12 I\ny R\nmodel\ny ~ var 12\nend\n", 6,
       {{4, 1}, {2, 6}, {1, 16}, {0, 12}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const instructionreader r = runcontentpasses(c.text);
    EXPECT_EQ(linekinds(r.words, c.iline), c.kinds);
    EXPECT_EQ(names(r.store, r.names.covariables), c.covs);
  }
}

// The term rules (in the storing pass: marks of the data columns, the random-regression
// check of class and covariable) and the typing of the MODEL words (after both passes) take
// a word's field kind from the same lookup.
TEST(ContentLines, TermRulesAndTypingAgreeOnFieldKinds) {
  struct agreecase {
    const char* what;
    std::string text;
    std::vector<kindvalue> kinds;     // MODEL line 7 after the typing
    std::vector<std::int32_t> marks;  // data columns marked for trait y (real field 2)
  };
  const std::vector<agreecase> cases = {
      {"integer, alphanumeric and real fields",
       "datafile d\nherd I\nb A\nage R\ny R\nmodel\ny ~ herd b age random b * age\nend\n",
       {{4, 2}, {2, 6}, {3, 1}, {7, 1}, {4, 1}, {1, 9}, {7, 1}, {2, 8}, {4, 1}}, {1, 2, 3}},
      {"no alphanumeric field", "datafile d\nherd I\nage R\ny R\nx R\nmodel\ny ~ herd age random herd * age\nend\n",
       {{4, 2}, {2, 6}, {3, 1}, {4, 1}, {1, 9}, {3, 1}, {2, 8}, {4, 1}}, {1, 2}},
      {"an alphanumeric field declared below, named only in an snp group",
       "datafile d\nherd I\nx R\ny R\nz R\nmodel\ny ~ herd random snp ( b )\ndatafile e\nb A\nend\n",
       {{4, 2}, {2, 6}, {3, 1}, {1, 9}, {1, 79}, {2, 2}, {7, 1}, {2, 3}}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const instructionreader r = runcontentpasses(c.text);
    EXPECT_EQ(linekinds(r.words, 7), c.kinds);
    EXPECT_EQ(markedcolumns(r, 2), c.marks);
  }
}

TEST(ContentLines, NoSectionLineAfterModelTypesNothing) {
  const instructionreader r = runcontentpasses("datafile d\nherd I\ny R\nmodel\ny ~ herd\n");
  EXPECT_EQ(names(r.store, r.names.traits), (strings{"y"}));
  EXPECT_EQ(linekinds(r.words, 5), (std::vector<kindvalue>{{9, 0}, {2, 6}, {9, 0}}));
}

}  // namespace
}  // namespace tvx
