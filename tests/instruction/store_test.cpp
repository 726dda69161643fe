// The store of logical lines: cleaning, comments, continuation, line ends, limits.
#include "instruction/store.h"

#include <gtest/gtest.h>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::runinprocess;
using tvxtest::storedlines;

// sizestore and fillstore run on the same text, sizing first. Sizing alone already raises the
// 500-character input error, as the last test shows.
instructionstore build(const std::string& text) {
  instructionstore store;
  sizestore(text, store);
  fillstore(text, store);
  return store;
}

// `what` names the case for SCOPED_TRACE. `expected` lists the logical lines that should be
// stored, in order.
struct storecase {
  const char* what;
  std::string text;
  std::vector<std::string> expected;
};

TEST(Store, LogicalLinesFromPhysicalLines) {
  // This is 599 x's and then '&', 600 characters in all. The line is cut at 500, so the '&' is
  // lost and the next line starts a new logical line.
  const std::string x600 = std::string(599, 'x') + "&";
  const std::vector<storecase> cases = {
      {"blank and comment lines only", "\n   \n# a comment\n\t\n  # another\n", {}},
      {"empty file", "", {}},
      {"leading blanks and a comment", "   model   # the model\n", {"model"}},
      {"blanks before '&' stay, the rest goes", "abc & def\n", {"abc "}},
      {"'&' inside a comment is not seen", "a # b &\nc\n", {"a", "c"}},
      {"comment and empty lines inside a continuation",
       "pedfile ped.txt   &\n# note\n\n  !skip\n",
       {"pedfile ped.txt   !skip"}},
      {"pieces join without a separator", "abc&\ndef\n", {"abcdef"}},
      {"a lone '&' between two lines", "a\n&\nb\n", {"a", "b"}},
      {"a line cut at 500 characters is not continued", x600 + "\nb\n",
       {std::string(500, 'x'), "b"}},
      {"a tab is one blank", "\ta\tb\t\tc\n", {"a b  c"}},
      {"CR LF line ends", "model\r\ny ~ x\r\nend\r\n", {"model", "y ~ x", "end"}},
      {"no line end after the last line", "a\nb", {"a", "b"}},
      {"continued line at the end of the file", "a &", {"a "}},
      {"'#' in a file name starts a comment", "pedfile a#b.txt\n", {"pedfile a"}},
      {"other control characters are ordinary", "a\fb\n\f\n", {"a\fb", "\f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    instructionstore store = build(c.text);
    EXPECT_EQ(storedlines(store), c.expected);
    // startpos has nlines + 2 entries. Entry 1 is 0, and the starts rise strictly, so no stored
    // line is empty. Entry nlines + 1 closes the last line at the end of data.
    ASSERT_EQ(store.startpos.size(), c.expected.size() + 2);
    EXPECT_EQ(store.startpos[1], 0);
    for (std::int32_t i = 1; i <= store.nlines; ++i)
      EXPECT_LT(store.startpos[i], store.startpos[i + 1]);
    EXPECT_EQ(store.startpos[store.nlines + 1], static_cast<std::int32_t>(store.data.size()));
  }
}

// Tabs become blanks and the CR of CR LF is dropped before storing, so both the data and the line
// starts match the blank and LF form.
TEST(Store, TabsAndCrLfGiveTheSameStoreAsBlanksAndLf) {
  instructionstore tabs = build("model\r\ny\t~\tx\r\n");
  instructionstore blanks = build("model\ny ~ x\n");
  EXPECT_EQ(tabs.data, blanks.data);
  EXPECT_EQ(tabs.startpos, blanks.startpos);
}

// length is the cleaned length. complete is false when the line ends in '&'. For example, "x  &  #
// c" keeps "x" and its two blanks, so the length is 3, while "   model   # the model" loses the
// blanks on both sides of "model", leaving 5.
TEST(Store, CleaningOneLine) {
  struct linecase {
    std::string in;
    std::int32_t length;
    bool complete;
  };
  const std::vector<linecase> cases = {
      {"   model   # the model", 5, true}, {"abc & def", 4, false}, {"  ", 0, true},
      {"#", 0, true},                      {"&", 0, false},         {"x  &  # c", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // A copy is passed because cleanphysicalline takes a modifiable string.
    std::string line = c.in;
    const cleanedline cleaned = cleanphysicalline(line);
    EXPECT_EQ(cleaned.length, c.length);
    EXPECT_EQ(cleaned.complete, c.complete);
  }
}

TEST(Store, LineTextIsTheLineExactly) {
  instructionstore store = build("model\ny ~ x\n");
  EXPECT_EQ(linetext(store, 2), "y ~ x");

  auto r = runinprocess([&] { linetext(store, 3); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.kind, stopkind::internal);
  EXPECT_EQ(r.err, "Tessivondra: internal error: logical line 3 outside the instruction file\n");
}

// overwritestart writes the first n characters of the word over the start of the text and never
// changes its length. With n = 10 and a 6-character label only "abcdef" fits. With n = 0 the label
// is left as it was.
TEST(Store, OverwritingTheStartOfAFixedText) {
  std::string label(6, ' ');
  overwritestart(label, "SNP1", 4);
  EXPECT_EQ(label, "SNP1  ");
  overwritestart(label, "abcdefghij", 10);  // a longer word keeps the characters that fit
  EXPECT_EQ(label, "abcdef");
  overwritestart(label, "zz", 0);
  EXPECT_EQ(label, "abcdef");
}

// The 300 a's and 200 b's join without a separator, giving exactly 500 characters, which is the
// largest accepted length.
TEST(Store, LogicalLineOfFiveHundredCharactersIsAccepted) {
  std::string text = "model\n" + std::string(300, 'a') + "&\n" + std::string(200, 'b') + "\n";
  instructionstore store = build(text);
  ASSERT_EQ(store.nlines, 2);
  EXPECT_EQ(linetext(store, 2).size(), 500u);
}

TEST(Store, LogicalLineOverFiveHundredCharactersIsAnInputError) {
  std::string first = std::string(300, 'a') + " ";
  std::string text = "model\n# comment\n" + first + "&\n" + std::string(200, 'b') + "\nend\n";
  auto r = runinprocess([&] {
    instructionstore store;
    sizestore(text, store);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.kind, stopkind::inputerror);
  EXPECT_EQ(r.err, "");
  auto out = lines(r.out);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " INPUT ERROR on Line number:       2");
  EXPECT_EQ(out[2], " Logical line too long: at most 500 characters are allowed");
  EXPECT_EQ(out[3], " Full information:");
  // The first 500 characters of the line: its two words, each longer than a screen line,
  // whole on a line of its own.
  EXPECT_EQ(out[4], " " + std::string(300, 'a'));
  // The 500 characters kept are 300 a's, a blank and 199 b's. Each word is printed on its own line
  // after a leading blank.
  EXPECT_EQ(out[5], " " + std::string(199, 'b'));
  EXPECT_EQ(out[6].rfind(" Program aborted at ", 0), 0u);
  // The eight lines are a blank line, the header, the message, "Full information:", the two text
  // lines, the abort line and a closing blank line. Nothing goes to standard error.
  EXPECT_EQ(out.size(), 8u);
  EXPECT_EQ(out.back(), "");
}

}  // namespace
}  // namespace tvx
