// The lines of pedigree records for the broken-pedigree messages, found by reading the file
// again: counted as the readers count them, and left out (0) when the file is a pipe, has
// gone or no longer holds the records the first step read; with them the values of each
// record's line and of most lines, for a record on a line unlike the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/pedigreelines.h"
#include "support/namedpipe.h"
#include "support/run.h"

namespace tvx {
namespace {

// The lines findrecordlines gives the records asked for, in the order asked.
std::vector<std::int64_t> linesof(const std::string& path, const std::vector<namedrecord>& asked) {
  std::vector<namedrecord> records = asked;
  findrecordlines(path, records);
  std::vector<std::int64_t> lines;
  for (const namedrecord& r : records) lines.push_back(r.line);
  return lines;
}

TEST(PedigreeLines, FoundByReadingTheFileAgain) {
  // Records 1 (animal 1), 2 (animal 2, wrapped over three lines) and 3 (animal 3, with values
  // after its dam), in a file with a byte-order mark and blank lines.
  const std::string layout = "\xEF\xBB\xBF\n1 -1 -2\n\n2\n-1 ,\n\n-1\n  \n3 1 2 7 8\n";
  const namedrecord one{1, {1, -1, -2}}, two{2, {2, -1, -1}}, three{3, {3, 1, 2}};
  auto ends = [&](const std::string& end) {
    std::string text;
    for (char ch : layout) text += ch == '\n' ? end : std::string(1, ch);
    return text;
  };
  // 300,000 records of 15 bytes: more than one block is read.
  std::string large;
  for (int a = 1000001; a <= 1300000; ++a) large += std::to_string(a) + " -1 -1\n";
  large += "\n7\n-1\n-1\n";
  struct testcase {
    const char* what;
    std::string text;
    std::vector<namedrecord> asked;
    std::vector<std::int64_t> lines;
  };
  const std::vector<testcase> cases = {
      {"LF, asked for out of order", ends("\n"), {three, one, two}, {9, 2, 4}},
      {"CR LF", ends("\r\n"), {two, three}, {4, 9}},
      {"a CR alone", ends("\r"), {three}, {9}},
      {"one record asked for twice", ends("\n"), {two, two}, {4, 4}},
      {"over blocks", large, {{300001, {7, -1, -1}}, {2, {1000002, -1, -1}}}, {300002, 2}},
      // The file no longer holds what the first step read: no line, not a wrong one.
      {"a record that holds other values", ends("\n"), {one, {3, {3, 1, 9}}}, {0, 0}},
      {"a record past the end", ends("\n"), {two, {4, {4, 1, 2}}}, {0, 0}},
      {"a value that is no integer before the record", "1 -1 -2\nx -1 -1\n3 1 2\n", {three}, {0}},
      {"a record that runs on before the record", "1 -1 -2\n2 -1\n-1 5\n3 1 2\n", {three}, {0}},
  };
  for (const testcase& c : cases) {
    const std::string path = tvxtest::scratchdir("pedlines") + "/ped.txt";
    tvxtest::writefile(path, c.text);
    EXPECT_EQ(linesof(path, c.asked), c.lines) << c.what;
  }
}

TEST(PedigreeLines, ValuesOfARecordsLineBesideThoseOfMostLines) {
  // Values are counted as the warnings of lines unlike the others count them; a wrapped
  // record has no line of its own (0). The read goes on to the end of the file, or to a value
  // that is no integer, for the number most lines hold.
  struct testcase {
    const char* what;
    std::string text;
    std::vector<namedrecord> asked;
    std::string found;  // per record asked for: "line:values", then the number most lines hold
  };
  const std::vector<testcase> cases = {
      {"a dam left out beside a year column", "1,-1,-2,1990\n2,-1,-1,1990\n3,1,1991\n4,3,2,1992\n5,4,-1,1993\n",
       {{3, {3, 1, 1991}}, {1, {1, -1, -2}}}, "3:3 1:4 usual 4"},
      {"empty last fields count; a wrapped record has none", "1,-1,-2,\n2,-1,-1,\n3 1\n2\n4 3 2 x y\n",
       {{3, {3, 1, 2}}, {4, {4, 3, 2}}}, "3:0 5:5 usual 4"},
      {"the lines after the record count, up to a value that is no integer",
       "1 -1 -2\n2 -1 -1 9\n3 1 2 9\n4 3 2 9\nx\n5 1 2\n6 1 2\n", {{1, {1, -1, -2}}}, "1:3 usual 4"},
  };
  for (const testcase& c : cases) {
    const std::string path = tvxtest::scratchdir("pedlinevalues") + "/ped.txt";
    tvxtest::writefile(path, c.text);
    std::vector<namedrecord> records = c.asked;
    const std::int32_t usual = findrecordlines(path, records);
    std::string found;
    for (const namedrecord& r : records) found += std::to_string(r.line) + ":" + std::to_string(r.values) + " ";
    EXPECT_EQ(found + "usual " + std::to_string(usual), c.found) << c.what;
  }
  const namedrecord shortline{3, {3, 1, 1991}, 3, 3};
  EXPECT_EQ(unlikeline(shortline, 4),
            "; its line holds 3 values where the others hold 4: look at it first for a value left out");
  const namedrecord longline{3, {3, 1, 1991}, 3, 5};
  EXPECT_EQ(unlikeline(longline, 4),
            "; its line holds 5 values where the others hold 4: look at it first for a value split in two or added");
  EXPECT_EQ(unlikeline(longline, 5), "");
  EXPECT_EQ(unlikeline(longline, 0), "");
  EXPECT_EQ(unlikeline({3, {3, 1, 2}, 3, 0}, 4), "");
}

TEST(PedigreeLines, NoneFromAPipeOrAFileThatHasGone) {
  const std::string dir = tvxtest::scratchdir("pedlinespipe");
  const std::vector<namedrecord> asked{{1, {1, -1, -2}}};
  // The writer waits for a reader that never comes: the pipe is not opened again.
  const tvxtest::pipewriter writer = tvxtest::startpipewriter(dir + "/ped.txt", "1 -1 -2\n");
  EXPECT_EQ(linesof(dir + "/ped.txt", asked), std::vector<std::int64_t>{0});
  tvxtest::endpipewriter(writer);
  EXPECT_EQ(linesof(dir + "/gone.txt", asked), std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace tvx
