// The free-format reader that every text input goes through.
#include "input/inreader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "input/input.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::scratchdir;
using tvxtest::writefile;

// Reads records of n values from text until the file ends; a record cut short by the end
// of the file is left out.
std::vector<std::vector<std::string>> records(const std::string& text, int n) {
  std::string path = scratchdir("freeread") + "/in.txt";
  writefile(path, text);
  inreader r;
  inopen(r, "test file", path);
  std::vector<std::vector<std::string>> out;
  for (;;) {
    std::vector<std::string> rec;
    std::string_view v;
    while (static_cast<int>(rec.size()) < n && nextvalue(r, v)) rec.emplace_back(v);
    if (static_cast<int>(rec.size()) < n) break;
    endrecord(r);
    out.push_back(rec);
  }
  inclose(r);
  return out;
}

using recs = std::vector<std::vector<std::string>>;

TEST(FreeRead, SeparatorsLinesAndRecords) {
  struct testcase {
    const char* what;
    std::string text;
    int n;
    recs expected;
  };
  const testcase cases[] = {
      {"blanks, tabs and commas", "1 2\t3\n4,5 , 6\n", 3, {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"CR LF reads like LF", "1 2 3\r\n4 5 6\r\n", 3, {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"a CR alone ends a line", "1 2 3 x\r4 5\r6 y\r\r7 8 9", 3, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}},
      {"LF, CR LF and CR in one file", "1 2 3 x\r\n4 5 6 y\r7 8 9 z\n10 11 12\r", 3,
       {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"10", "11", "12"}}},
      {"rest of the line dropped", "1 2 3 x y\n4 5 6 7\n", 3, {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"record over two lines, rest of the second dropped", "1 2\n3 9 9\n4 5 6\n", 3,
       {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"empty and blank lines passed over", "\n  \n1 2 3\n\r\n\n4 5 6", 3, {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"empty values between commas and at the start", "a,,b\n,c, ,d\n", 3, {{"a", "", "b"}, {"", "c", ""}}},
      {"trailing comma before the line end is no value", "a,b,\nc\n", 3, {{"a", "b", "c"}}},
      {"last record cut short by the end of the file", "1 2 3\n4 5", 3, {{"1", "2", "3"}}},
      {"empty file", "", 2, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(records(c.text, c.n), c.expected) << c.what;
}

TEST(FreeRead, ValuesAcrossBlockBoundariesAndVeryLongLines) {
  // Lines of seven characters put values across every block boundary; one value is
  // longer than a block.
  std::string text;
  for (int i = 0; i < 700000; ++i) text += std::to_string(100000 + i % 900000) + "\n";
  std::string longvalue(9 << 20, 'x');
  text += longvalue + " 1\n7 8\n";
  auto got = records(text, 1);
  ASSERT_EQ(got.size(), 700002u);
  for (int i = 0; i < 700000; ++i) ASSERT_EQ(got[i][0], std::to_string(100000 + i % 900000)) << i;
  EXPECT_EQ(got[700000][0], longvalue);
  EXPECT_EQ(got[700001][0], "7");
}

TEST(FreeRead, LittleEndianIntegersAndShortStreams) {
  std::string path = scratchdir("stream") + "/s.bin";
  writefile(path, std::string("\x01\x00\x00\x00\xfe\xff\xff\xff\x00\x00\x00\x80\x07\x00", 14));
  inreader r;
  inopen(r, "test stream", path);
  std::int32_t v = 0;
  ASSERT_TRUE(nextint32le(r, v));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(nextint32le(r, v));
  EXPECT_EQ(v, -2);
  ASSERT_TRUE(nextint32le(r, v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(nextint32le(r, v));
  inclose(r);
}

// All values of a reader, until the file ends.
std::vector<std::string> allvalues(inreader& r) {
  std::vector<std::string> out;
  std::string_view v;
  while (nextvalue(r, v)) out.emplace_back(v);
  return out;
}

// Writes text to the file at path and opens r on it, past the file's first value; false when
// the file holds no value.
bool openpastfirstvalue(inreader& r, const std::string& path, const std::string& text) {
  writefile(path, text);
  inopen(r, "test file", path);
  std::string_view first;
  return nextvalue(r, first);
}

// The blocks of a reader of blockbytes bytes, until the file ends.
std::vector<std::string> allblocks(inreader& r, std::size_t blockbytes) {
  std::vector<std::string> out;
  std::string_view block;
  while (nextblock(r, blockbytes, block)) out.emplace_back(block);
  return out;
}

// Whether the line of the value just read holds a further value; nothing is taken, also when
// the look goes past the end of a block (blanks longer than a block).
TEST(FreeRead, ValuesLeftOnLineAreCountedWithoutTakingAnything) {
  const std::string farblanks(5 << 20, ' ');
  const std::string longvalue(5 << 20, '7');
  struct testcase {
    const char* what;
    std::string text;
    std::int64_t left;
    std::vector<std::string> rest;  // the values read after the look
  };
  const testcase cases[] = {
      {"a second value", "1 \t2\n", 1, {"2"}},
      {"a line end first", "1\n2\n", 0, {"2"}},
      {"a CR alone first", "1 \r2\n", 0, {"2"}},
      {"a comma after the value only separates", "1 ,\n2\n", 0, {"2"}},
      {"a second comma stands for an empty value", "1,,\n", 1, {""}},
      {"values, an empty one and a value after it", "1 2 3,,x\n4\n", 4, {"2", "3", "", "x", "4"}},
      {"the end of the file", "1", 0, {}},
      {"a value after blanks longer than a block", "1" + farblanks + "2\n", 1, {"2"}},
      {"a value longer than a block, and one after it", "1 " + longvalue + " 2\n", 2, {longvalue, "2"}},
      {"a line end after blanks longer than a block", "1" + farblanks + "\r\n2\n", 0, {"2"}},
  };
  const std::string path = scratchdir("valueonline") + "/in.txt";
  for (const auto& c : cases) {
    inreader r;
    ASSERT_TRUE(openpastfirstvalue(r, path, c.text)) << c.what;
    EXPECT_EQ(valuesleftonline(r), c.left) << c.what;
    EXPECT_EQ(allvalues(r), c.rest) << c.what;
  }
}

// Whether any value follows the value just read, on its line or a later one: commas alone
// are none, and neither a tail longer than a block nor the value found is kept.
TEST(FreeRead, ValueThatFollowsIsLookedForOverLinesWithoutKeepingThem) {
  const std::string farblanks(10 << 20, ' ');
  struct testcase {
    const char* what;
    std::string text;
    bool follows;
  };
  const testcase cases[] = {
      {"nothing but line ends and blanks", "1\n\n  \r\n\r\t", false},
      {"commas alone", "1 ,\n,\n , ,\r\n", false},
      {"the end of the file", "1", false},
      {"a value on the same line", "1 2", true},
      {"a value lines later", "1\n\n\r\n 7\n", true},
      {"a value after blanks longer than a block", "1" + farblanks + "\n" + farblanks + "x", true},
      {"blanks longer than a block alone", "1" + farblanks + "\n" + farblanks, false},
      {"a value longer than a block, not taken", "1\n" + std::string(10 << 20, 'x'), true},
  };
  const std::string path = scratchdir("valuefollows") + "/in.txt";
  for (const auto& c : cases) {
    inreader r;
    ASSERT_TRUE(openpastfirstvalue(r, path, c.text)) << c.what;
    EXPECT_EQ(valuefollows(r), c.follows) << c.what;
    EXPECT_LT(r.size, farblanks.size()) << c.what;
  }
}

TEST(FreeRead, ByteOrderMarkIsPassedOverOnlyAtTheStart) {
  struct testcase {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const testcase cases[] = {
      {"mark before the first value", bom + "1 2\n", {"1", "2"}},
      {"no mark", "1 2\n", {"1", "2"}},
      {"mark alone", bom, {}},
      {"a mark later in the file is text", "1 " + bom + "2\n", {"1", bom + "2"}},
      {"the first two bytes of a mark are text", "\xEF\xBB" "1\n", {"\xEF\xBB" "1"}},
  };
  for (const auto& c : cases) {
    std::string path = scratchdir("bom") + "/in.txt";
    writefile(path, c.text);
    inreader r;
    inopen(r, "test file", path);
    skipbyteordermark(r);
    EXPECT_EQ(allvalues(r), c.expected) << c.what;
    inclose(r);
    inopen(r, "test file", path);
    skipbyteordermark(r);
    std::string blocks;
    for (const std::string& block : allblocks(r, 2)) blocks += block;
    EXPECT_EQ(blocks, c.text.rfind(bom, 0) == 0 ? c.text.substr(3) : c.text) << c.what << " (in blocks)";
    inclose(r);
  }
}

TEST(FreeRead, BlocksEndAtLineEndsAndCarryTheRest) {
  struct testcase {
    const char* what;
    std::string text;
    std::size_t blockbytes;
    std::vector<std::string> expected;
  };
  const testcase cases[] = {
      {"each block up to its last line end", "1 2\n3 4\n5 6\n", 8, {"1 2\n3 4\n", "5 6\n"}},
      {"a line longer than a block makes a longer block", "1 2\n345 6\n\n7", 4, {"1 2\n", "345 6\n\n", "7"}},
      {"the end of the file ends the last block", "12345678", 3, {"12345678"}},
      {"CR LF lines", "1\r\n2\r\n", 3, {"1\r\n", "2\r\n"}},
      {"CR lines", "1\r2\r3", 2, {"1\r", "2\r", "3"}},
      {"a block never ends between CR and LF", "1\r\n2\r\n", 2, {"1\r\n", "2\r\n"}},
      {"a CR at the end of the file ends the last block", "12\r", 3, {"12\r"}},
      {"empty file", "", 4, {}},
  };
  for (const auto& c : cases) {
    std::string path = scratchdir("blocks") + "/in.txt";
    writefile(path, c.text);
    inreader r;
    inopen(r, "test file", path);
    EXPECT_EQ(allblocks(r, c.blockbytes), c.expected) << c.what;
    inclose(r);
  }
}

TEST(FreeRead, NamedPipeIsReadOnceFrontToBack) {
  std::string path = scratchdir("fifo") + "/in.fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] { writefile(path, "\xEF\xBB\xBF" "7 8\n9\n"); });
  inreader r;
  inopen(r, "test pipe", path);
  skipbyteordermark(r);
  EXPECT_EQ(allvalues(r), (std::vector<std::string>{"7", "8", "9"}));
  inclose(r);
  writer.join();
  std::thread blockwriter([&] { writefile(path, "\xEF\xBB\xBF" "7 8\n9\n10"); });
  inopen(r, "test pipe", path);
  skipbyteordermark(r);
  EXPECT_EQ(allblocks(r, 5), (std::vector<std::string>{"7 8\n", "9\n", "10"}));
  inclose(r);
  blockwriter.join();
}

// The number of descriptors this process has open.
std::size_t opendescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(FreeRead, StopInTheMiddleOfAFileClosesIt) {
  // A stop leaves the reader on its way to main; steps called again in the same process
  // (tests, a long-running caller) must not run out of descriptors.
  const std::string dir = scratchdir("stopclose");
  writefile(dir + "/in.txt", "x 1\n");
  struct testcase {
    const char* what;
    std::function<void()> step;
  };
  const testcase cases[] = {
      {"a stop raised while a value is read",
       [&] {
         inreader r;
         inopen(r, "test file", dir + "/in.txt");
         std::string_view v;
         nextvalue(r, v);
         infail(r, "stopped");
       }},
      {"a genotype file with an unreadable ID",
       [&] {
         typeidmap idtocode;
         typeindividuals individuals;
         workteam solo;
         readgenofile(dir + "/in.txt", plinkqualifier::none, idtocode, individuals, solo);
       }},
  };
  for (const auto& c : cases) {
    const std::size_t before = opendescriptors();
    const tvxtest::stageresult got = tvxtest::runinprocess(c.step);
    EXPECT_EQ(got.status, 2) << c.what;
    EXPECT_EQ(opendescriptors(), before) << c.what;
  }
}

}  // namespace
}  // namespace tvx
