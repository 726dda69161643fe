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
using tvxtest::runchild;

// Appends word k of line iline to names, as the content-line interpreter does.
void storeword(const qvlinstrfile& instrfile, const arguments& qvlarg, nameslist& names,
               std::int32_t k, std::int32_t iline, bool dbl) {
  storenamepositions(instrfile, names, linetext(instrfile, iline), iline, wordfirstpos(qvlarg, k, iline),
                     wordlastpos(qvlarg, k, iline), dbl, k);
}

class Registry : public ::testing::Test {
 protected:
  qvlinstrfile instrfile;
  arguments qvlarg;
  nameslist names;
  void SetUp() override {
    loadtext("weight I\nag R\nage2 R\nage R\ny ~ A * B  C*D\n", instrfile, qvlarg);
    allocatenames(names, 6);
    for (std::int32_t iline = 1; iline <= 4; ++iline) storeword(instrfile, qvlarg, names, 1, iline, true);
    // The interactions as the interpreter stores them: from the first column of the first
    // term to the last column of the second.
    storenamepositions(instrfile, names, linetext(instrfile, 5), 5, 5, 9, false, 3);
    storenamepositions(instrfile, names, linetext(instrfile, 5), 5, 12, 14, false, 6);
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
    EXPECT_EQ(findnamenumber(name, instrfile, names), expected);
  }
  EXPECT_EQ(nametext(instrfile, names, 5), "A * B");
}

TEST_F(Registry, CaseBlindLookupRewritesTheName) {
  std::string sought = "WeIGHT    ";
  EXPECT_EQ(findnamenumber2(sought, instrfile, names), 1);
  EXPECT_EQ(sought, "weight    ");
  std::string other = "AGE2";
  EXPECT_EQ(findnamenumber2(other, instrfile, names), 3);
  EXPECT_EQ(other, "age2");
  std::string missing = "Agex";
  EXPECT_EQ(findnamenumber2(missing, instrfile, names), 0);
  EXPECT_EQ(missing, "Agex");

  EXPECT_TRUE(checkequality2("AbC[", "aBc[", 4));
  EXPECT_FALSE(checkequality2("{", "[", 1));  // only A-Z are lower-cased
  EXPECT_FALSE(checkequality("AbC", "abc", 3));
  EXPECT_TRUE(checkequality("x", "y", 0));
}

TEST_F(Registry, RepeatedNameIsStoredOnce) {
  storeword(instrfile, qvlarg, names, 1, 4, false);  // 'age' again, repetition allowed
  EXPECT_EQ(names.n, 6);
  EXPECT_EQ(namesize(names), 6);
  nameslist spare;
  allocatenames(spare, 2);
  storeword(instrfile, qvlarg, spare, 1, 4, false);
  storeword(instrfile, qvlarg, spare, 1, 4, false);
  EXPECT_EQ(spare.n, 1);
  EXPECT_EQ(nametext(instrfile, spare, 2), "");  // the spare entry holds 0
  EXPECT_EQ(spare.line[2], 0);
}

TEST_F(Registry, EmptyAndUnallocatedListsFindNothing) {
  nameslist counted;  // counting pass: arrays not allocated, n counts
  counted.n = 3;
  EXPECT_EQ(findnamenumber("age", instrfile, counted), 0);
  nameslist empty;
  allocatenames(empty, 0);
  EXPECT_EQ(findnamenumber("age", instrfile, empty), 0);
}

TEST_F(Registry, RepetitionWhereForbiddenIsAnInputError) {
  auto r = runchild([&] { storeword(instrfile, qvlarg, names, 1, 2, true); });
  EXPECT_EQ(r.status, 1);
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 6),
            (std::vector<std::string>{"", " INPUT ERROR on Line number:       2", " Same name used more than once",
                                      " Given: ag", " Full information:", " ag R"}));
}

TEST_F(Registry, AppendBeyondTheCountedSizeIsAnInternalError) {
  nameslist small;
  allocatenames(small, 1);
  storeword(instrfile, qvlarg, small, 1, 1, true);
  auto full = runchild([&] { storeword(instrfile, qvlarg, small, 1, 2, true); });
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "Tessivondra: internal error: more field names stored than counted\n");
  EXPECT_EQ(full.out, "");

  nameslist unallocated;
  auto none = runchild([&] { storeword(instrfile, qvlarg, unallocated, 1, 2, false); });
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "Tessivondra: internal error: field name stored in a list that is not allocated\n");
}

}  // namespace
}  // namespace tvx
