// The input-error report: its lines in every variant, and the stop with exit status 1.
#include "instruction/inputerror.h"

#include <gtest/gtest.h>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::isabortline;
using tvxtest::lines;
using tvxtest::runinprocess;

// One call of reportinputerror: its message, given word, line text and line number, with the lines
// it must print between the leading empty line and the date line.
struct reportcase {
  const char* what;
  std::string msg, given, theline;
  // A line number of 0 or below gives a heading without a number, as the first and fourth cases
  // show.
  std::int32_t iline;
  std::vector<std::string> between;  // the lines between the first empty line and the date line
};

TEST(InputErrorReport, Variants) {
  // The cases pin several rules. Trailing blanks are cut from the given word and the line. Given
  // is left out when it equals the line apart from trailing blanks, or when it is all blanks, but
  // kept when it differs in letter case or by leading blanks. The line number is right-aligned in
  // 8 columns.
  const std::vector<reportcase> cases = {
      {"no line number, a given word, no line text", "No model command given", "model", "", 0,
       {" INPUT ERROR", " No model command given", " Given: model"}},
      {"line number, a word of the line and the line",
       "Unknown fixed model term found", "herd  ", "y ~ herd mu   ", 12,
       {" INPUT ERROR on Line number:      12", " Unknown fixed model term found", " Given: herd",
        " Full information:", " y ~ herd mu"}},
      {"given equal to the line apart from trailing blanks",
       "No file name given for pedigree file", "pedfile   ", "pedfile", 3,
       {" INPUT ERROR on Line number:       3", " No file name given for pedigree file",
        " Full information:", " pedfile"}},
      {"a hint as the line", "Error in MODEL section", "y mu animal",
       "!WEIGHT <field name weight> or ~ expected after trait name", -4,
       {" INPUT ERROR", " Error in MODEL section", " Given: y mu animal", " Full information:",
        " !WEIGHT <field name weight> or ~ expected after trait name"}},
      {"a message with a leading blank, nothing else", " leading", "   ", "", 1,
       {" INPUT ERROR on Line number:       1", "  leading"}},
      {"given differs from the line only in letter case", "m", "Model", "model", 2,
       {" INPUT ERROR on Line number:       2", " m", " Given: Model", " Full information:", " model"}},
      {"leading blanks of given count in the comparison", "m", " x", "x", 2,
       {" INPUT ERROR on Line number:       2", " m", " Given:  x", " Full information:", " x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // runinprocess catches the stop that reportinputerror raises, so the exit status, stop kind
    // and output of the one call can be checked.
    auto r = runinprocess([&] { reportinputerror(c.msg, c.given, c.theline, c.iline); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.kind, stopkind::inputerror);
    EXPECT_EQ(r.err, "");
    auto out = lines(r.out);
    // Three lines surround the variant part: the leading empty line, the date line and a final
    // empty line.
    ASSERT_EQ(out.size(), c.between.size() + 3);
    EXPECT_EQ(out.front(), "");
    EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end() - 2), c.between);
    // The date line changes with the clock, so only its form is checked.
    EXPECT_TRUE(isabortline(out[out.size() - 2])) << out[out.size() - 2];
    EXPECT_EQ(out.back(), "");
  }
}

}  // namespace
}  // namespace tvx
