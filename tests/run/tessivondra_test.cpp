// The run driver as a user meets it: prompt, run log, progress blocks, exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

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

TEST(Driver, InstructionFileSavedAsUtf16IsAFailureThatSaysSo) {
  // Read as it stands, such a file gave an input error about a word cut at a NUL byte.
  const std::string seven = readfile(tvxtest::fixture("e2e/seven/seven.inp"));
  auto utf16 = [&](const std::string& mark, bool bigendian = false) {
    std::string text = mark;
    for (char ch : seven) text += bigendian ? '\0' + std::string(1, ch) : std::string(1, ch) + '\0';
    return text;
  };
  struct testcase {
    const char* what;
    std::string text;
    std::string err;  // after "Tessivondra: cannot read instruction file 'run.inp': "
  };
  const testcase cases[] = {
      {"with its byte-order mark", utf16("\xFF\xFE"),
       "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text"},
      {"big-endian, with its byte-order mark", utf16("\xFE\xFF", true),
       "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text"},
      {"without it", utf16(""), "line 1 holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text"},
      {"a NUL byte on a later line", std::string("# comment\n\nTITLE x") + '\0' + "\n" + seven,
       "line 3 holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text"},
  };
  for (const testcase& c : cases) {
    std::string dir = scratchdir("utf16inp");
    tvxtest::writefile(dir + "/run.inp", c.text);
    auto r = runprogram({"run.inp"}, dir);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, "Tessivondra: cannot read instruction file 'run.inp': " + c.err + "\n") << c.what;
    EXPECT_EQ(r.out.find("INPUT ERROR"), std::string::npos) << c.what;
  }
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

// A file name is shown in a message with its control characters as \xHH, whole at any
// length: the one standard-error line of a failure stays one line, and neither it nor the
// broken-pedigree message on standard output acts on the terminal. (Names in the
// instruction file end at a byte below 33, so of the control characters they hold only 127.)
TEST(Driver, FileNamesInMessagesShowTheirControlCharacters) {
  struct namecase {
    const char* what;
    std::string instrname;  // the instruction file's name
    bool typed;             // typed at the prompt, not given as argument
    std::string pedname;    // the PEDFILE name put into seven.inp ("" keeps ped.txt)
    std::string pedtext;    // written under pedname when not empty
    int status;
    std::string err;
    std::string record;  // a record standard output holds, "" for none
  };
  const std::string instr = "Tessivondra: cannot open instruction file '";
  const std::string nofile = "': No such file or directory\n";
  const std::string n150(150, 'n');
  const namecase cases[] = {
      {"a line feed", "run\n.inp", false, "", "", 2, instr + "run\\x0a.inp" + nofile, ""},
      {"an escape sequence", "r\x1b[2Jun.inp", false, "", "", 2, instr + "r\\x1b[2Jun.inp" + nofile, ""},
      {"a tab", "run\t.inp", false, "", "", 2, instr + "run\\x09.inp" + nofile, ""},
      {"a NUL typed at the prompt", std::string("run\0.inp", 8), true, "", "", 2, instr + "run\\x00.inp" + nofile,
       ""},
      {"a long name, not cut", n150 + "\x7f.inp", false, "", "", 2, instr + n150 + "\\x7f.inp" + nofile, ""},
      {"UTF-8 letters stand as they are", "M\xc3\xbcller.inp", false, "", "", 2,
       instr + "M\xc3\xbcller.inp" + nofile, ""},
      {"a pedigree file name", "seven.inp", false, "p\x7f" "ed.txt", "", 2,
       "Tessivondra: cannot open pedigree file 'p\\x7fed.txt" + nofile, ""},
      {"the broken-pedigree message", "seven.inp", false, "p\x7f" "ed.txt", "1 -1 -1\n1 -1 -1\n", 1, "",
       " ERROR in pedigree file p\\x7fed.txt, record 2 (line 2; animal 1, sire -1, dam -1): animal 1 has an "
       "earlier record, record 1 (line 1)"},
  };
  // True when text holds no control character but line feeds.
  auto shown = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
      const auto byte = static_cast<unsigned char>(ch);
      return (byte < 0x20 && byte != '\n') || byte == 0x7f;
    });
  };
  for (const namecase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tvxtest::sevenfolder("names");
    if (!c.pedname.empty()) {
      std::string inp = readfile(dir + "/seven.inp");
      inp.replace(inp.find("PEDFILE ped.txt"), 15, "PEDFILE " + c.pedname);
      tvxtest::writefile(dir + "/seven.inp", inp);
    }
    if (!c.pedtext.empty()) tvxtest::writefile(dir + "/" + c.pedname, c.pedtext);
    auto r = c.typed ? runprogram({}, dir, c.instrname + "\n") : runprogram({c.instrname}, dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (!c.record.empty()) {
      EXPECT_NE(tvxtest::joinedrecord(r.out).find(c.record), std::string::npos) << r.out;
    }
    EXPECT_TRUE(shown(r.out)) << r.out;
    EXPECT_TRUE(shown(r.err)) << r.err;
  }
}

}  // namespace
