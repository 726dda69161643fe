// Reading numbers from words: the classification of a word and the two readers that the
// missing-value code and the data file use as well.
#include "instruction/numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace tvx {
namespace {

TEST(Numbers, WordClassification) {
  struct numcase {
    std::string word;
    std::int32_t ierr, inumber;
  };
  const std::vector<numcase> cases = {
      {"12", 0, 12},
      {"-3", 0, -3},
      {"+007", 0, 7},
      {"2147483647", 0, INT_MAX},
      {"-2147483648", 0, INT_MIN},
      {"12/x", 0, 12},
      {"/home/a/ped.dat", 0, 0},
      {"3.0", 2, 3},
      {"5.", 2, 5},
      {".5", 2, 0},
      {"-2.7", 2, -2},
      {"1e5", 2, 100000},
      {"2.5E-3", 2, 0},
      {"1.5/x", 2, 1},
      {"2147483648", 2, 0},   // beyond 32 bits: a real, too large to truncate
      {"12345678901", 2, 0},
      {"-2147483904", 2, 0},
      {"1e-50", 2, 0},        // too small for a 32-bit real: reads as 0
      {"abc", 1, 0},
      {"12x", 1, 0},
      {"1.5.2", 1, 0},
      {"'", 1, 0},
      {"-", 1, 0},
      {".", 1, 0},
      {"+.", 1, 0},
      {"1e", 1, 0},
      {"1e+", 1, 0},
      {"e5", 1, 0},
      {"1d5", 1, 0},
      {"1+5", 1, 0},
      {"0x1A", 1, 0},
      {"inf", 1, 0},
      {"-Infinity", 1, 0},
      {"nan", 1, 0},
      {"1e50", 1, 0},         // too large for a 32-bit real
      {std::string(100, '1'), 1, 0},
      {std::string(99, '1') + " ", 1, 0},
      {std::string(98, '0') + "7", 0, 7},  // 99 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::int32_t inumber = -1, ierr = -1;
    str2integer(c.word, inumber, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(inumber, c.inumber);
  }
}

TEST(Numbers, ReadersKeepTheVariableWhenNoValueIsGiven) {
  struct readcase {
    std::string text;
    numread intresult;
    std::int32_t intvalue;
    numread realresult;
    float realvalue;
  };
  const std::vector<readcase> cases = {
      {"-99", numread::value, -99, numread::value, -99.0f},
      {"  12 34", numread::value, 12, numread::value, 12.0f},
      {"7,8", numread::value, 7, numread::value, 7.0f},
      {"1.25", numread::bad, 5, numread::value, 1.25f},
      {"/", numread::novalue, 5, numread::novalue, 5.0f},
      {"/x", numread::novalue, 5, numread::novalue, 5.0f},
      {",", numread::novalue, 5, numread::novalue, 5.0f},
      {"", numread::bad, 5, numread::bad, 5.0f},
      {"   ", numread::bad, 5, numread::bad, 5.0f},
      {"nan", numread::bad, 5, numread::bad, 5.0f},
      {"99999999999", numread::bad, 5, numread::value, 99999999999.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    std::int32_t i = 5;
    float r = 5.0f;
    EXPECT_EQ(readinteger(c.text, i), c.intresult);
    EXPECT_EQ(i, c.intvalue);
    EXPECT_EQ(readreal(c.text, r), c.realresult);
    EXPECT_EQ(r, c.realvalue);
  }
}

}  // namespace
}  // namespace tvx
