// The run driver as a user meets it: prompt, run log, progress blocks, exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/run.h"

namespace {

using tvxtest::fileexists;
using tvxtest::readfile;
using tvxtest::runprogram;
using tvxtest::scratchdir;

const std::string note =
    " Please note: Input file can be specified at the command line: Tessivondra.exe\n"
    " file.inp\n";
const std::string firstblock =
    "\n * Reading Quorvel instruction file ...\n **************************************\n";

TEST(Driver, BlankAnswerAtThePromptEndsSilently) {
  std::string dir = scratchdir("prompt");
  auto r = runprogram({}, dir, "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, note + "\n Enter name of input file:\n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fileexists(dir + "/Tessivondra.log"));
  auto blanks = runprogram({"   "}, dir, "  \n");
  EXPECT_EQ(blanks.status, 0);
  EXPECT_EQ(blanks.out, note + "\n Enter name of input file:\n\n");
}

TEST(Driver, EndOfInputAtThePromptIsAFailure) {
  std::string dir = scratchdir("eof");
  auto r = runprogram({}, dir, "", true);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, note + "\n Enter name of input file:\n");
  EXPECT_EQ(r.err, "Tessivondra: end of input while reading the name of the instruction file\n");
  EXPECT_FALSE(fileexists(dir + "/Tessivondra.log"));
}

TEST(Driver, MissingInstructionFileFailsAfterTheFirstProgressBlock) {
  std::string dir = scratchdir("missing");
  auto r = runprogram({"nofile.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.substr(0, firstblock.size()), firstblock);
  EXPECT_EQ(r.err, "Tessivondra: cannot open instruction file 'nofile.inp': No such file or directory\n");
  EXPECT_EQ(readfile(dir + "/Tessivondra.log"), "");
}

TEST(Driver, InstructionFileThatCannotBeReadIsAFailure) {
  // A directory opens but does not read: the run must not go on as if the file were empty.
  std::string dir = scratchdir("unreadable");
  ASSERT_EQ(::mkdir((dir + "/run.inp").c_str(), 0755), 0);
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: cannot read instruction file 'run.inp': Is a directory\n");
  EXPECT_EQ(r.out.find("INPUT ERROR"), std::string::npos);
}

TEST(Driver, TheArgumentNamesTheFileWhole) {
  std::string dir = scratchdir("long");
  std::string name(150, 'n');
  tvxtest::writefile(dir + "/" + name.substr(0, 100), "MODEL\nEND\n");  // never opened
  auto r = runprogram({name}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: cannot open instruction file '" + name + "': No such file or directory\n");
}

TEST(Driver, NameFromThePromptIsUsed) {
  std::string dir = scratchdir("prompted");
  auto r = runprogram({}, dir, "given.inp\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, note + "\n Enter name of input file:\n\n" + firstblock +
                       "  Assigning keywords ...\n  Preparing to read instruction file ...\n");
  EXPECT_EQ(r.err, "Tessivondra: cannot open instruction file 'given.inp': No such file or directory\n");
}

}  // namespace
