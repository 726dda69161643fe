// Reading the instruction file as a user meets it: progress lines, the input-error report
// of the word splitter and of an over-long line, and the word listing.
#include <gtest/gtest.h>

#include "instruction/instruction.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::isabortline;
using tvxtest::lines;
using tvxtest::loadtext;
using tvxtest::runchild;
using tvxtest::runprogram;
using tvxtest::scratchdir;
using tvxtest::writefile;

const std::vector<std::string> progress = {
    "  Assigning keywords ...",
    "  Preparing to read instruction file ...",
    "  Getting number of lines and characters of instruction file ...",
    "  Reading instruction file ...",
    "  Getting number of arguments per line ...",
    "  Allocating memory for storing argument details ...",
    "  Storing argument details ...",
};

TEST(Reader, UnknownQualifierStopsTheProgramAfterTheStoringStep) {
  std::string dir = scratchdir("reader");
  writefile(dir + "/run.inp", "model\nx !foo\nend\n");
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = {"", " * Reading Quorvel instruction file ...", " " + std::string(38, '*')};
  expected.insert(expected.end(), progress.begin(), progress.end());
  for (const char* line : {"", " INPUT ERROR on Line number:       2", " StoreArguments: Unknown qualifier option !",
                           " Given: foo"})
    expected.push_back(line);
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.end() - 2), expected);
  EXPECT_TRUE(isabortline(out[out.size() - 2])) << out[out.size() - 2];
  EXPECT_EQ(out.back(), "");
}

TEST(Reader, OverLongLogicalLineIsRefusedWhileTheLinesAreCounted) {
  std::string dir = scratchdir("reader");
  writefile(dir + "/run.inp", "model\n" + std::string(400, 'a') + " &\n" + std::string(400, 'b') + "\nend\n");
  auto r = runchild(
      [] {
        qvlinstrfile instrfile;
        arguments qvlarg;
        readinstructionwords("run.inp", instrfile, qvlarg);
      },
      dir);
  EXPECT_EQ(r.status, 1);
  auto out = lines(r.out);
  ASSERT_GT(out.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 3),
            std::vector<std::string>(progress.begin(), progress.begin() + 3));
  EXPECT_EQ(out[4], " INPUT ERROR on Line number:       2");
  EXPECT_EQ(out[5], " Logical line too long: at most 500 characters are allowed");
}

TEST(Reader, WordListing) {
  qvlinstrfile instrfile;
  arguments qvlarg;
  loadtext("MODEL\nY ~ Herd\n", instrfile, qvlarg);
  auto r = runchild([&] { writearguments(qvlarg, instrfile); });
  EXPECT_EQ(r.status, 0);
  // Both free-format lines carry the record's own blank before their texts' leading blanks.
  const std::string header = "     Argument  Type    Value    From     To     Content\n";
  EXPECT_EQ(r.out,
            "  Argument type, value and content of arguments by line of the instruction file\n"
            "\n"
            " Line 1; new section MODEL" + std::string(95, ' ') + "\n" + header +
            "         1       1       7       1       5    MODEL\n"
            "\n"
            " Line 2\n" + header +
            "         1       9       0       1       1    Y\n"
            "         2       2       6       3       3    ~\n"
            "         3       9       0       5       8    Herd\n");
}

}  // namespace
}  // namespace tvx
