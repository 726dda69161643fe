// The field-name registry: exact first-match lookup, the case-blind variant, appends and the
// rule for repeated names.
#include "instruction/namelists.h"

#include <gtest/gtest.h>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::loadtext;
using tvxtest::runinprocess;

// Appends word k of line iline to names, as the content-line interpreter does.
void storeword(const instructionstore& store, const wordtable& words, namelist& names, std::int32_t k,
               std::int32_t iline, namerepeat repeat) {
  const wordentry& w = wordat(words, k, iline);
  addname(store, names, linetext(store, iline), iline, w.firstpos, w.lastpos, repeat);
}

class Registry : public ::testing::Test {
 protected:
  instructionstore store;
  wordtable words;
  namelist names;
  void SetUp() override {
    instructionreader r = loadtext("weight I\nag R\nage2 R\nage R\ny ~ A * B  C*D\n");
    store = std::move(r.store);
    words = std::move(r.words);
    sizenames(names, 6);
    for (std::int32_t iline = 1; iline <= 4; ++iline) storeword(store, words, names, 1, iline, namerepeat::refused);
    // The interactions as the interpreter stores them: from the first column of the first
    // term to the last column of the second.
    addname(store, names, linetext(store, 5), 5, 5, 9, namerepeat::ignored);
    addname(store, names, linetext(store, 5), 5, 12, 14, namerepeat::ignored);
  }
};

TEST_F(Registry, ExactCaseSensitiveFirstMatch) {
  ASSERT_EQ(names.n, 6);
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"weight", 1}, {"Weight", 0}, {"ag", 2},   {"age2", 3}, {"age", 4},   {"age      ", 4},
      {" age", 0},   {"ages", 0},   {"A * B", 5}, {"A*B", 0}, {"C*D", 6},   {"C * D", 0},
      {"", 0},       {"   ", 0},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE("'" + name + "'");
    EXPECT_EQ(findname(name, store, names), expected);
  }
  EXPECT_EQ(nametext(store, names, 5), "A * B");
}

TEST_F(Registry, CaseBlindLookupRewritesTheName) {
  std::string sought = "WeIGHT    ";
  EXPECT_EQ(findnamecaseblind(sought, store, names), 1);
  EXPECT_EQ(sought, "weight    ");
  std::string other = "AGE2";
  EXPECT_EQ(findnamecaseblind(other, store, names), 3);
  EXPECT_EQ(other, "age2");
  std::string missing = "Agex";
  EXPECT_EQ(findnamecaseblind(missing, store, names), 0);
  EXPECT_EQ(missing, "Agex");

  EXPECT_TRUE(equalstartcaseblind("AbC[", "aBc[", 4));
  EXPECT_FALSE(equalstartcaseblind("{", "[", 1));  // only A-Z are lower-cased
  EXPECT_FALSE(equalstart("AbC", "abc", 3));
  EXPECT_TRUE(equalstart("x", "y", 0));
}

TEST_F(Registry, RepeatedNameIsStoredOnce) {
  storeword(store, words, names, 1, 4, namerepeat::ignored);  // 'age' again, repetition allowed
  EXPECT_EQ(names.n, 6);
  EXPECT_EQ(namesize(names), 6);
  namelist spare;
  sizenames(spare, 2);
  storeword(store, words, spare, 1, 4, namerepeat::ignored);
  storeword(store, words, spare, 1, 4, namerepeat::ignored);
  EXPECT_EQ(spare.n, 1);
  EXPECT_EQ(nametext(store, spare, 2), "");  // the spare entry holds no name
  EXPECT_EQ(spare.entries[2].line, 0);
}

TEST_F(Registry, EmptyAndUnsizedListsFindNothing) {
  namelist counted;  // counting pass: not sized yet, n counts
  counted.n = 3;
  EXPECT_EQ(findname("age", store, counted), 0);
  namelist empty;
  sizenames(empty, 0);
  EXPECT_EQ(findname("age", store, empty), 0);
}

TEST_F(Registry, RepetitionWhereForbiddenIsAnInputError) {
  auto r = runinprocess([&] { storeword(store, words, names, 1, 2, namerepeat::refused); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.kind, stopkind::inputerror);
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 6),
            (std::vector<std::string>{"", " INPUT ERROR on Line number:       2", " Same name used more than once",
                                      " Given: ag", " Full information:", " ag R"}));
}

TEST_F(Registry, AppendBeyondTheCountedSizeIsAnInternalError) {
  namelist small;
  sizenames(small, 1);
  storeword(store, words, small, 1, 1, namerepeat::refused);
  auto full = runinprocess([&] { storeword(store, words, small, 1, 2, namerepeat::refused); });
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.kind, stopkind::internal);
  EXPECT_EQ(full.err, "Tessivondra: internal error: more field names stored than counted\n");
  EXPECT_EQ(full.out, "");

  namelist unsized;
  auto none = runinprocess([&] { storeword(store, words, unsized, 1, 2, namerepeat::ignored); });
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "Tessivondra: internal error: more field names stored than counted\n");
}

// The DATAFILE list a name stands in gives the kind of field it names, for the MODEL term
// rules and for the typing of the MODEL words alike.
TEST(FieldKinds, ByTheListThatHoldsTheName) {
  const instructionreader r = tvxtest::passtext("datafile d\nherd I\nb A\nage R\nHerd R\nid I\nend\n");
  struct kindcase {
    const char* name;
    wordkind kind;
    std::int32_t index;
  };
  for (const kindcase& c : std::vector<kindcase>{
           {"herd", wordkind::intfield, 1},
           {"id", wordkind::intfield, 2},
           {"age", wordkind::realfield, 1},
           {"Herd", wordkind::realfield, 2},  // letter case counts
           {"b", wordkind::alphafield, 1},
           {"B", wordkind::text, 0},
           {"cvr1", wordkind::text, 0},  // a table name is no field
           {"", wordkind::text, 0},
       }) {
    SCOPED_TRACE(c.name);
    const fieldref f = findfield(c.name, r.store, r.names);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.index, c.index);
  }
  // Without an alphanumeric field the alphanumeric list is empty and finds nothing.
  const instructionreader noalpha = tvxtest::passtext("datafile d\nherd I\nend\n");
  EXPECT_EQ(findfield("b", noalpha.store, noalpha.names).kind, wordkind::text);
}

}  // namespace
}  // namespace tvx
