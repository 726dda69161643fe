// Reading numbers from words: the classification of a word and the two readers that the
// missing-value code and the data file use as well.
#include "instruction/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tvx {
namespace {

TEST(Numbers, WordClassification) {
  constexpr numberkind integer = numberkind::integer, real = numberkind::real, neither = numberkind::neither;
  struct numcase {
    std::string word;
    numberkind kind;
    std::int32_t value;
  };
  const std::vector<numcase> cases = {
      {"12", integer, 12},
      {"-3", integer, -3},
      {"+007", integer, 7},
      {"2147483647", integer, INT_MAX},
      {"-2147483648", integer, INT_MIN},
      {"12/x", integer, 12},
      {"/home/a/ped.dat", integer, 0},
      {"3.0", real, 3},
      {"5.", real, 5},
      {".5", real, 0},
      {"-2.7", real, -2},
      {"1e5", real, 100000},
      {"2.5E-3", real, 0},
      {"1.5/x", real, 1},
      {"2147483648", real, 0},   // beyond 32 bits: a real, too large to truncate
      {"12345678901", real, 0},
      {"-2147483904", real, 0},
      {"1e-50", real, 0},        // too small for a 32-bit real: reads as 0
      {"abc", neither, 0},
      {"12x", neither, 0},
      {"1.5.2", neither, 0},
      {"'", neither, 0},
      {"-", neither, 0},
      {".", neither, 0},
      {"+.", neither, 0},
      {"1e", neither, 0},
      {"1e+", neither, 0},
      {"e5", neither, 0},
      {"1d5", real, 100000},     // Fortran exponent letters
      {"1D5", real, 100000},
      {"1.0d+02", real, 100},
      {"-5d-1", real, 0},
      {"1d", neither, 0},
      {"d5", neither, 0},
      {"1d+", neither, 0},
      {"1e5d2", neither, 0},
      {"1de5", neither, 0},
      {"1d50", neither, 0},
      {"1+5", neither, 0},
      {"0x1A", neither, 0},
      {"inf", neither, 0},
      {"-Infinity", neither, 0},
      {"nan", neither, 0},
      {"1e50", neither, 0},         // too large for a 32-bit real
      {std::string(100, '1'), neither, 0},
      {std::string(99, '1') + " ", neither, 0},
      {std::string(98, '0') + "7", integer, 7},  // 99 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const wordnumber got = classifynumber(c.word);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.value, c.value);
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

// Each value is the decimal text rounded once to a 32-bit real, whatever its exponent letter
// and however many digits it has: digits far beyond those a real can show still decide a
// value that lies next to a point halfway between two reals.
TEST(Numbers, RealsAreTheDecimalTextRoundedOnce) {
  const std::string halfabove1 = "1.000000059604644775390625";  // halfway between 1 and the next real
  const std::string halfabovemax = "340282356779733661637539395458142568448";  // halfway above the largest
  const std::string halfbelowleast =  // halfway between 0 and the least real above it
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625";
  const std::string zeros(300, '0');
  const float above1 = std::nextafter(1.0f, 2.0f);
  const float least = std::numeric_limits<float>::denorm_min();
  struct realcase {
    std::string text;
    numread result;
    float value;
  };
  const std::vector<realcase> cases = {
      {"1.0D+02", numread::value, 100.0f},
      {"-5d-1", numread::value, -0.5f},
      {"+.25D1", numread::value, 2.5f},
      {"2.5d-3", numread::value, 2.5e-3f},
      {"7D0", numread::value, 7.0f},
      {"-0.0d0", numread::value, -0.0f},
      {"1D-50", numread::value, 0.0f},
      {"1d39", numread::bad, 5.0f},
      {halfabove1, numread::value, 1.0f},  // a tie goes to the even neighbour
      {halfabove1 + zeros + "1", numread::value, above1},
      {halfabove1 + zeros + "1D0", numread::value, above1},
      {"0.1000000059604644775390625" + zeros + "1d1", numread::value, above1},
      {halfabove1 + zeros + "e0", numread::value, 1.0f},
      {"340282356779733661637539395458142568447." + std::string(300, '9'), numread::value, FLT_MAX},
      {halfabovemax, numread::bad, 5.0f},
      {halfabovemax + "." + zeros + "1", numread::bad, 5.0f},
      {halfbelowleast + "E-46", numread::value, 0.0f},
      {halfbelowleast + zeros + "1E-46", numread::value, least},
      {"0." + std::string(100000, '0') + "15e100001", numread::value, 1.5f},
      {"1" + std::string(100000, '0') + "d-100000", numread::value, 1.0f},
      {"000" + std::string(100000, '0') + ".5", numread::value, 0.5f},
      {"1e" + std::string(100000, '0') + "1", numread::value, 10.0f},
      {"1e-" + std::string(100000, '9'), numread::value, 0.0f},
      {"1e" + std::string(100000, '9'), numread::bad, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60) + " (" + std::to_string(c.text.size()) + " characters)");
    float r = 5.0f;
    EXPECT_EQ(readreal(c.text, r), c.result);
    EXPECT_EQ(r, c.value);
    EXPECT_EQ(std::signbit(r), std::signbit(c.value));
  }
}

TEST(Numbers, ShortRealsRoundAsTheirFortranSpelling) {
  // Short plain texts are read at once; spelt with a 'd' exponent they take the general
  // rules. Both must give the same real, ties, the largest real, underflow and signs
  // included.
  const std::vector<std::string> mantissas = {"16777217", "16777219", "-16777217", "0.1", "3.4028235", "3.4028236",
                                              "3.4028237", "1.17549435", "1.4", "0.7", "7.00649", "-1", ".5", "2.",
                                              "1.0000000596046448"};
  const std::vector<std::string> exponents = {"0", "38", "-38", "-45", "-46", "-50", "39"};
  for (const std::string& m : mantissas)
    for (const std::string& e : exponents) {
      SCOPED_TRACE(m + "e" + e);
      float fast = 5.0f;
      float general = 5.0f;
      EXPECT_EQ(readreal(m + "e" + e, fast), readreal(m + "d" + e, general));
      EXPECT_EQ(fast, general);
      EXPECT_EQ(std::signbit(fast), std::signbit(general));
    }
  float r = 0.0f;
  ASSERT_EQ(readreal("16777217", r), numread::value);
  EXPECT_EQ(r, 16777216.0f);  // a tie goes to the even neighbour
  // Just above the tie between 1 and the next real; through a double it would become the tie
  // and then 1.
  ASSERT_EQ(readreal("1.0000000596046448", r), numread::value);
  EXPECT_EQ(r, std::nextafter(1.0f, 2.0f));
}

}  // namespace
}  // namespace tvx
