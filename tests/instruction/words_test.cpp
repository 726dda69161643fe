// Splitting logical lines into words and typing them, through the reader's own entry.
#include "instruction/words.h"

#include <gtest/gtest.h>

#include "platform/textfmt.h"
#include "instruction/keywords.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::loadtext;
using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;

// One word as the word table records it. type is the kind number the word listing prints, and
// first and last are 1-based columns in the stored line.
struct word {
  std::string text;  // as written in the stored line
  std::int32_t type, value, first, last;
  bool operator==(const word&) const = default;
};

std::ostream& operator<<(std::ostream& os, const word& w) {
  return os << "{'" << w.text << "', " << w.type << ", " << w.value << ", " << w.first << "-" << w.last << "}";
}

// The words of line iline, each kind as the number the word listing prints.
std::vector<word> wordsof(const instructionstore& store, const wordtable& words, std::int32_t iline) {
  // Entries are read for k = 1 to wordcount, and the text is taken from the store through each
  // entry's columns.
  std::vector<word> out;
  for (std::int32_t k = 1; k <= wordcount(words, iline); ++k) {
    const wordentry& w = wordat(words, k, iline);
    out.push_back({wordtext(store, words, k, iline), kindnumber(w.kind), w.value, w.firstpos, w.lastpos});
  }
  return out;
}

TEST(Words, TypesValuesAndColumns) {
  struct linecase {
    std::string line;
    std::vector<word> words;
  };
  // Keywords such as title and model get type 1 wherever they stand. WEIGHT and block get it only
  // after "!", and are plain names (9) otherwise. After TITLE every word, even "=" and "!", is a
  // plain name. 12345678901 is beyond the 32-bit range and gets type 5, like 3.0.
  const std::vector<linecase> cases = {
      {"Y ~ Herd g(Animal)",
       {{"Y", 9, 0, 1, 1}, {"~", 2, 6, 3, 3}, {"Herd", 9, 0, 5, 8}, {"g", 1, 44, 10, 10},
        {"(", 2, 2, 11, 11}, {"Animal", 9, 0, 12, 17}, {")", 2, 3, 18, 18}}},
      {"y !WEIGHT w ~ herd",
       {{"y", 9, 0, 1, 1}, {"!", 2, 5, 3, 3}, {"WEIGHT", 1, 54, 4, 9}, {"w", 9, 0, 11, 11},
        {"~", 2, 6, 13, 13}, {"herd", 9, 0, 15, 18}}},
      {"y WEIGHT w", {{"y", 9, 0, 1, 1}, {"WEIGHT", 9, 0, 3, 8}, {"w", 9, 0, 10, 10}}},
      {"BLOCK x !block", {{"BLOCK", 9, 0, 1, 5}, {"x", 9, 0, 7, 7}, {"!", 2, 5, 9, 9}, {"block", 1, 43, 10, 14}}},
      {"TITLE My run = 5 !x",
       {{"TITLE", 1, 2, 1, 5}, {"My", 9, 0, 7, 8}, {"run", 9, 0, 10, 12}, {"=", 9, 0, 14, 14},
        {"5", 9, 0, 16, 16}, {"!", 9, 0, 18, 18}, {"x", 9, 0, 19, 19}}},
      {"x title model", {{"x", 9, 0, 1, 1}, {"title", 1, 2, 3, 7}, {"model", 1, 7, 9, 13}}},
      {"12/x /home/a/ped.dat 3.0 1e5 abc 12345678901",
       {{"12/x", 0, 12, 1, 4}, {"/home/a/ped.dat", 0, 0, 6, 20}, {"3.0", 5, 0, 22, 24},
        {"1e5", 5, 0, 26, 28}, {"abc", 9, 0, 30, 32}, {"12345678901", 5, 0, 34, 44}}},
      {"ERMFILE Geno.TXT", {{"ERMFILE", 1, 58, 1, 7}, {"Geno.TXT", 9, 0, 9, 16}}},
      {"(", {{"(", 2, 2, 1, 1}}},
      {"a=(b)", {{"a", 9, 0, 1, 1}, {"=", 2, 1, 2, 2}, {"(", 2, 2, 3, 3}, {"b", 9, 0, 4, 4}, {")", 2, 3, 5, 5}}},
      {"1,5*@", {{"1", 0, 1, 1, 1}, {",", 2, 7, 2, 2}, {"5", 0, 5, 3, 3}, {"*", 2, 8, 4, 4}, {"@", 2, 4, 5, 5}}},
      {"Model Y", {{"Model", 1, 7, 1, 5}, {"Y", 9, 0, 7, 7}}},
      {"x !", {{"x", 9, 0, 1, 1}, {"!", 2, 5, 3, 3}}},
      {"a\x01" "b\x7f\xc3\x84", {{"a", 9, 0, 1, 1}, {"b\x7f\xc3\x84", 9, 0, 3, 6}}},
      {std::string(31, 'm'), {{std::string(31, 'm'), 9, 0, 1, 31}}},
      {"\f", {}},
  };
  std::string text;
  for (const auto& c : cases) text += c.line + "\n";
  // All cases are loaded as one file, so case i is logical line i + 1. The "\f" line is stored but
  // has no words.
  const instructionreader r = loadtext(text);
  ASSERT_EQ(r.store.nlines, static_cast<std::int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(wordsof(r.store, r.words, static_cast<std::int32_t>(i) + 1), cases[i].words);
  }
}

TEST(Words, WordsBeyondTheLineAreEmpty) {
  const instructionreader r = loadtext("a b c d e f g\nmodel\n\f\n");
  const wordtable& words = r.words;
  // nmax is 8 here although the longest line has 7 words.
  EXPECT_EQ(words.nmax, 8);
  EXPECT_EQ(wordcount(words, 1), 7);
  EXPECT_EQ(wordcount(words, 3), 0);
  auto isempty = [](const wordentry& w) {
    return w.kind == wordkind::integer && w.value == 0 && w.firstpos == 0 && w.lastpos == 0;
  };
  // Slots past a line's count hold an empty entry: integer kind, value 0, columns 0.
  for (std::int32_t iline = 1; iline <= 3; ++iline)
    for (std::int32_t k = wordcount(words, iline) + 1; k <= words.nmax; ++k)
      EXPECT_TRUE(isempty(wordat(words, k, iline)));
  // One helper answers for every word a line does not have, also past the tables.
  for (auto [k, iline] : std::vector<std::pair<int, int>>{{2, 2}, {1, 3}, {9, 1}, {0, 1}, {1, 0}, {1, 4}}) {
    EXPECT_EQ(wordtext(r.store, words, k, iline), "");
    EXPECT_TRUE(isempty(wordat(words, k, iline)));
    EXPECT_EQ(wordin("a b c d e f g", words, k, iline), "");
    EXPECT_FALSE(haswordat(words, k, iline));
  }
}

TEST(Words, CountingAndStoringFindTheSameWords) {
  for (std::string line : {"a=(b)", "  g(animal)  ", "", "title a = b", "x\t,\ty", "MODEL Y"}) {
    SCOPED_TRACE(line);
    const std::int32_t counted = countwords(line);
    wordtable words;
    // The room vector holds one entry per line after a leading 0, here a single line sized by
    // countwords. storewords returns how many words it stored.
    allocatewords(words, {0, counted});
    EXPECT_EQ(storewords(words, 1, line), counted);
    EXPECT_EQ(wordcount(words, 1), counted);
  }
}

// Lines share one array of words, so a line with more words than its room would overwrite the
// next line's words: that stops the run as an internal error instead.
TEST(Words, MoreWordsThanCountedIsAnInternalError) {
  auto r = runinprocess([] {
    wordtable words;
    allocatewords(words, {0, 2, 1});
    storewords(words, 1, "a b c");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.kind, stopkind::internal);
  EXPECT_NE(r.err.find("logical line 1 has more words than counted"), std::string::npos) << r.err;
}

TEST(Words, NextWordAndLowerCase) {
  // Spans are 1-based and inclusive. From column 6 the span is only "(" (6 to 6), because a symbol
  // is a word on its own.
  wordspan w = nextword("  abc(d", 1);
  EXPECT_EQ(w.first, 3);
  EXPECT_EQ(w.last, 5);
  w = nextword("  abc(d", 6);
  EXPECT_EQ(w.first, 6);
  EXPECT_EQ(w.last, 6);
  // Only blanks remain from column 4, so the span is empty: last is the line length 5, below
  // first.
  w = nextword("ab   ", 4);
  EXPECT_LT(w.last, w.first);
  EXPECT_EQ(w.last, 5);

  // Words are typed from a copy lower-cased in A-Z only.
  EXPECT_EQ(lowerascii("ERMFILE Äb@Z\xff"), "ermfile Äb@z\xff");
}

// An unknown word after "!" stops the run. The given text is that word lower-cased, or the symbol
// itself for "=" and "!".
TEST(Words, UnknownQualifierStopsTheRun) {
  struct stopcase {
    std::string line, given;
  };
  const std::vector<stopcase> cases = {{"x !foo", "foo"}, {"x !FOO", "foo"}, {"x ! = 3", "="},
                                       {"x !12", "12"},   {"x !!", "!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string dir = scratchdir("qualifier");
    writefile(dir + "/test.inp", "model\n\n" + c.line + "\nend\n");
    auto r = runinprocess([] { loadinstructionwords("test.inp"); }, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.kind, stopkind::inputerror);
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[6], "  Storing argument details ...");
    EXPECT_EQ(std::vector<std::string>(out.begin() + 7, out.begin() + 11),
              (std::vector<std::string>{"", " INPUT ERROR on Line number:       2",
                                        " StoreArguments: Unknown qualifier option !", " Given: " + c.given}));
  }
}

}  // namespace
}  // namespace tvx
