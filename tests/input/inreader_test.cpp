// The free-format reader that every text input goes through.
#include "input/inreader.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tvx
