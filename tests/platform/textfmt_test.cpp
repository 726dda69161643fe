/*
 * Checks the text helpers against fixed expected strings: texts cut or padded to a width, trimming
 * and blank checks, integers and ordinals, quoted values cut after 40 characters with control
 * bytes shown as \xHH, reals in fixed positions with asterisks when they do not fit, 25-position
 * table cells and the 24-character date. Each case is a pure call whose result is compared whole.
 */
#include "platform/textfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace tvx {
namespace {

TEST(TextFmt, FixedWidthTexts) {
  EXPECT_EQ(fixtext("abc", 5), "abc  ");
  EXPECT_EQ(fixtext("abcdef", 3), "abc");
  EXPECT_EQ(padtext("abc", 5), "abc  ");
  // A NUL byte counts as a character, not a blank, and is kept.
  EXPECT_EQ(padtext("abcdef", 3), "abcdef");  // a name is never cut
  EXPECT_EQ(padtext(std::string(2, '\0'), 3), std::string(2, '\0') + " ");
  EXPECT_EQ(trimright("  ab  "), "  ab");
  EXPECT_EQ(trimleft("  ab  "), "ab  ");
  EXPECT_TRUE(isblank("   "));
  EXPECT_TRUE(isblank(""));
  EXPECT_FALSE(isblank(" x "));
  // A name of only NULs counts as no name, as does one of only blanks.
  EXPECT_TRUE(holdsnoname(std::string(200, '\0')));
  EXPECT_TRUE(holdsnoname(std::string(200, ' ')));
  EXPECT_FALSE(holdsnoname("ped.txt"));
  // Only A to Z are lowered; a byte above 127 stays as it is.
  EXPECT_EQ(lowerascii("MoDeL_1 \xC4"), "model_1 \xC4");
}

TEST(TextFmt, Integers) {
  EXPECT_EQ(inttext(5, 12), "           5");
  EXPECT_EQ(inttext(-5, 12), "          -5");
  // Ten digits in nine positions fill the field with asterisks.
  EXPECT_EQ(inttext(1234567890, 9), "*********");
  EXPECT_EQ(inttextshort(-42), "-42");
  // The teens take "th" whatever their last digit.
  const std::pair<std::int64_t, const char*> ordinals[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},   {4, "4th"},
                                                           {11, "11th"},   {12, "12th"},   {13, "13th"}, {21, "21st"},
                                                           {102, "102nd"}, {111, "111th"}, {123, "123rd"}};
  // The last two digits decide, so 111 takes th while 102 and 123 take nd and rd.
  for (const auto& [v, text] : ordinals) EXPECT_EQ(ordinaltext(v), text);
}

TEST(TextFmt, QuotedValuesAreCutAfterFortyCharacters) {
  EXPECT_EQ(quotedvalue(""), "");
  EXPECT_EQ(quotedvalue(std::string(40, 'x')), std::string(40, 'x'));
  // Over 40, the value is cut to 40 and its full length is added after it.
  EXPECT_EQ(quotedvalue(std::string(41, 'x')), std::string(40, 'x') + "... (41 characters)");
  // 104857600 characters: the suffix "... (104857600 characters)" is 26 long.
  EXPECT_EQ(quotedvalue(std::string(100 << 20, 'y')).size(), 40u + 26u);
}

TEST(TextFmt, QuotedValuesShowControlCharactersVisibly) {
  struct row {
    std::string value, shown;
  };
  const row rows[] = {
      {"4\x1b[31m", "4\\x1b[31m"},
      {std::string("12\0" "3", 4), "12\\x003"},
      {"a\x7f\x01\x1f ~", "a\\x7f\\x01\\x1f ~"},
      {"M\xc3\xbcller", "M\xc3\xbcller"},  // bytes above 127 stand as they are (UTF-8 letters)
      {std::string(39, 'x') + "\x1b\x1b", std::string(39, 'x') + "\\x1b... (41 characters)"},
  };
  for (const row& r : rows) EXPECT_EQ(quotedvalue(r.value), r.shown) << r.shown;
}

TEST(TextFmt, TwoDecimalsInFifteenPositions) {
  struct row { float v; const char* want; };
  const row rows[] = {
      {0.0f, "           0.00"},
      {0.625f, "           0.62"},   // ties to even on the exact value
      {0.375f, "           0.38"},
      {1.25f, "           1.25"},
      {-0.001f, "          -0.00"},
      {123456789012.0f, "123456790528.00"},
      {1.0e13f, "***************"},
      {-1.0e12f, "***************"},
  };
  for (const row& r : rows) EXPECT_EQ(twodecimals(r.v), r.want) << r.v;
}

TEST(TextFmt, FixedPointInAGivenWidth) {
  struct row { float v; int width, decimals; const char* want; };
  const row rows[] = {
      {2.5f, 12, 4, "      2.5000"},
      {-0.5f, 12, 4, "     -0.5000"},
      {0.00006f, 12, 4, "      0.0001"},
      {1234567.0f, 12, 4, "1234567.0000"},
      {12345678.0f, 12, 4, "************"},
      {INFINITY, 12, 4, "************"},
      {NAN, 6, 1, "******"},
  };
  for (const row& r : rows) EXPECT_EQ(realtextfixed(r.v, r.width, r.decimals), r.want) << r.v;
}

TEST(TextFmt, Cells) {
  // Cells are 25 positions: cellleft drops the leading blanks, cellright drops the trailing ones
  // and aligns right, and cellasis keeps them.
  EXPECT_EQ(cellleft("   ab"), "ab" + std::string(23, ' '));
  EXPECT_EQ(cellright("ab   "), std::string(23, ' ') + "ab");
  EXPECT_EQ(cellasis(" ab"), " ab" + std::string(22, ' '));
  // A text longer than 25 is cut to 25.
  EXPECT_EQ(cellright(std::string(30, 'x')), std::string(25, 'x'));
  EXPECT_EQ(cellleft(""), std::string(25, ' '));
}

TEST(TextFmt, DateTimeIsTwentyFourCharacters) {
  // "Www Mmm dd hh:mm:ss yyyy": blanks and colons at fixed places, digits elsewhere.
  std::string d = datetime24();
  ASSERT_EQ(d.size(), 24u);
  // A is an upper-case letter, a lower-case, D the tens of the day (a blank or 1 to 3), 9 a digit;
  // others must match as written.
  const std::string shape = "Aaa Aaa D9 99:99:99 9999";
  for (std::size_t k = 0; k < shape.size(); ++k) {
    char c = d[k];
    switch (shape[k]) {
      case 'A': EXPECT_TRUE(c >= 'A' && c <= 'Z') << d; break;
      case 'a': EXPECT_TRUE(c >= 'a' && c <= 'z') << d; break;
      case 'D': EXPECT_TRUE(c == ' ' || (c >= '1' && c <= '3')) << d; break;
      case '9': EXPECT_TRUE(c >= '0' && c <= '9') << d; break;
      default: EXPECT_EQ(c, shape[k]) << d;
    }
  }
}

}  // namespace
}  // namespace tvx
