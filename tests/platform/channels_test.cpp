// The output channels: the two free-format layouts and their division into lines, the
// record length of each file, the warning file made by the first warning, reports that are
// whole or absent, and what a stop leaves of the files; every step runs in this process.
#include "platform/channels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/stops.h"
#include "support/run.h"

namespace tvx::io {
namespace {

using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

// freetext adds one leading blank, puts texts as given and each integer right-aligned in 12
// positions: the text's own trailing blank plus 10 field blanks stand before 32, and the
// 30-character text follows with no blank. An empty item list gives an empty line with no leading
// blank.
TEST(FreeFormat, TightLayoutPutsItemsBackToBack) {
  EXPECT_EQ(freetext({" Main: qualifier used: ", 32, std::string(30, ' ').replace(0, 7, "missing")}),
            "  Main: qualifier used:           32missing" + std::string(23, ' '));
  EXPECT_EQ(freetext({"abc"}), " abc");
  EXPECT_EQ(freetext({}), "");
}

// Unlike freetext, a text that follows an integer gets one blank before it. 1 + 11 + 12 + 1 + 2 +
// 12 + 1 + 12 = 52 characters.
TEST(FreeFormat, SpacedLayoutPutsABlankBeforeATextAfterAnInteger) {
  std::string line = freetextspaced({"Generation ", 1, ": ", 0, " individuals"});
  EXPECT_EQ(line.size(), 52u);
  EXPECT_EQ(line, " Generation            1 :            0  individuals");
  std::string count = freetextspaced(
      {" Number of genotyped individuals providing (some) genomic information to base populations is: ", 4});
  EXPECT_EQ(count.size(), 107u);
  // The leading blank of the layout plus the text's own blank.
  EXPECT_EQ(count.substr(0, 8), "  Number");
  // A line that starts with an integer begins with its 12-position field, 11 blanks and 7, with no
  // further blank before it.
  EXPECT_EQ(freetextspaced({7, "x"}), "           7 x");
}

// Records of messages and the lines of 80 characters they are divided into: only at blanks,
// so that words and numbers stay whole; a word longer than a line stands whole on a line of
// its own.
TEST(FreeFormat, MessageRecordsAreDividedAtBlanks) {
  // One record, what it shows, and the lines dividerecord must return for it.
  struct divisioncase {
    const char* what;
    std::string record;
    std::vector<std::string> lines;
  };
  auto run = [](std::size_t n, char c) { return std::string(n, c); };
  // A leading blank plus a79 fills exactly 80 characters; name, at 100, is longer than any line.
  const std::string a79 = run(79, 'a'), b79 = run(79, 'b'), name = run(100, 'n');
  const divisioncase cases[] = {
      {"exactly 80 characters", " " + a79, {" " + a79}},
      {"a blank right after 80 characters", " " + a79 + " bb", {" " + a79, " bb"}},
      {"a word that would end at 81 goes on the next line", " " + run(70, 'a') + " " + run(9, 'b'),
       {" " + run(70, 'a'), " " + run(9, 'b')}},
      {"a number after blanks that reach over 80",
       freetext({run(62, 'x') + " count:", 1234567}),
       {" " + run(62, 'x') + " count:", " 1234567"}},
      {"blanks in a row within a line stay", " a   b " + run(75, 'c'), {" a   b", " " + run(75, 'c')}},
      {"blanks in a row where it is divided are left out", " " + run(75, 'a') + run(10, ' ') + "z",
       {" " + run(75, 'a'), " z"}},
      {"a further line of exactly 80", " " + a79 + " " + b79 + " c", {" " + a79, " " + b79, " c"}},
      {"a word longer than a line in the middle", " see " + name + " here", {" see", " " + name, " here"}},
      {"a word longer than a line first and last", " " + name + " " + name, {" " + name, " " + name}},
      {"trailing blanks that would begin a line are left out", " " + a79 + "   ", {" " + a79}},
      {"trailing blanks of the last line stay", " " + a79 + " b   ", {" " + a79, " b   "}},
      {"the record's own leading blanks stay", "  " + run(78, 'a') + " b", {"  " + run(78, 'a'), " b"}},
  };
  // Each record is divided at 80 and compared whole with its lines; what names the failing case.
  for (const divisioncase& c : cases) EXPECT_EQ(dividerecord(c.record, 80), c.lines) << c.what;
}

// Standard output and the warning file show control characters as \xHH before they divide
// a record, so a file name cannot start a line or act on the terminal; the run log, which
// holds data, keeps every byte and divides only at its record length.
TEST(FreeFormat, MessagesShowControlCharactersTheRunLogKeepsThem) {
  // The length 14 is given so that the NUL and the x after it stay in the string.
  const std::string name = std::string("r\x1b[2Jun\n.inp\0x", 14);
  const std::string shown = "r\\x1b[2Jun\\x0a.inp\\x00x";
  // 67 characters as written, 82 with its five control characters shown.
  const std::string sixty(60, 'a');
  // Shown, the five bytes take four characters each, so standard output and the warning file
  // divide the record at its one blank, while the run log, whose record length is larger, keeps it
  // on one line.
  const std::string record = sixty + " \x01\x02\x03\x04\x05";
  std::string dir = scratchdir("controls");
  auto r = runinprocess(
      [&] {
        // Only the log is opened here: standard output needs no open, and the warning file is made
        // by the first writefree to unit_warn.
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        for (int unit : {unit_screen, unit_warn, unit_log}) {
          writefree(unit, {"cannot open '" + name + "'"});
          writefree(unit, {record});
        }
        closeunit(unit_log);
      },
      dir);
  // Control characters in a message neither fail nor stop the run.
  EXPECT_EQ(r.status, 0);
  const std::string want =
      " cannot open '" + shown + "'\n " + sixty + "\n \\x01\\x02\\x03\\x04\\x05\n";
  EXPECT_EQ(r.out, want);
  // The warning file fort.9 is made in the run's folder and holds exactly what standard output
  // shows.
  EXPECT_EQ(readfile(dir + "/fort.9"), want);
  // The log holds the raw bytes, so the newline inside the name breaks the message over two lines
  // of the file.
  EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " cannot open '" + name + "'\n " + record + "\n");
}

TEST(Channels, RunLogKeepsLongRecordsWhole) {
  std::string dir = scratchdir("log");
  auto r = runinprocess(
      [] {
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        // 301 characters with the leading blank, far over 80, still go out as one line.
        writefree(unit_log, {std::string(300, 'x')});
        // writerecord writes the text as given, without the leading blank that writefree adds.
        writerecord(unit_log, "row");
        closeunit(unit_log);
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " " + std::string(300, 'x') + "\nrow\n");
}

TEST(Channels, RecordLongerThanTheRecordLengthIsAFailure) {
  std::string dir = scratchdir("reclen");
  auto r = runinprocess(
      [] {
        openoutput(unit_descr, "report.log", reclen_report, "descriptive statistics report");
        // A record exactly as long as the record length of 500 is accepted.
        writerecord(unit_descr, std::string(500, 'x'));
        // One character over fails the run with status 2 before any of the record is written.
        writerecord(unit_descr, std::string(501, 'x'));
      },
      dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "Tessivondra: cannot write descriptive statistics report 'report.log': a record of 501 "
            "characters exceeds the record length 500\n");
  // The file keeps the first record whole and nothing of the second.
  EXPECT_EQ(readfile(dir + "/report.log"), std::string(500, 'x') + "\n");
}

TEST(Channels, WarningFileIsCreatedByTheFirstWarningOnly) {
  std::string dir = scratchdir("warn");
  // An earlier warning file stands until a run warns.
  tvxtest::writefile(dir + "/fort.9", "old\n");
  auto quiet = runinprocess([] { writefree(unit_screen, {"no warning"}); }, dir);
  EXPECT_EQ(quiet.status, 0);
  // A run without warnings neither creates nor truncates fort.9.
  EXPECT_EQ(readfile(dir + "/fort.9"), "old\n");
  auto warned = runinprocess([] { writefree(unit_warn, {std::string(90, 'w')}); }, dir);
  EXPECT_EQ(warned.status, 0);
  // The first warning replaces the earlier content; a 90-character word stays whole on one line.
  EXPECT_EQ(readfile(dir + "/fort.9"), " " + std::string(90, 'w') + "\n");
}

TEST(Channels, StandardErrorTakesWholeRecordsAndStaysUsableAfterClosing) {
  auto r = runinprocess([] {
    // 100 characters, over 80, stay on one line of standard error.
    writerecord(unit_error, std::string(100, 'e'));
    closeall();
    // closeall leaves standard error usable, so the failure's line still follows the record.
    iofail("late");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string(100, 'e') + "\nTessivondra: late\n");
}

TEST(Channels, UnitOpenFollowsOpenAndClose) {
  std::string dir = scratchdir("unitopen");
  auto r = runinprocess(
      [] {
        auto flags = [] {
          // One flag per unit in the order screen, error, warning, log: o for open, - for closed.
          return std::string{unitopen(unit_screen) ? 'o' : '-', unitopen(unit_error) ? 'o' : '-',
                             unitopen(unit_warn) ? 'o' : '-', unitopen(unit_log) ? 'o' : '-'};
        };
        std::string seen = flags();
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        writefree(unit_warn, {"w"});
        // After the log is opened and a warning is written, all four are open.
        seen += " " + flags();
        closeunit(unit_log);
        // Closing the log closes only it; the warning file stays open.
        seen += " " + flags();
        // The result goes to standard output, which is open throughout.
        writerecord(unit_screen, seen);
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "oo-- oooo ooo-\n");
}

// What a test child sees of the auto-similarity report: "name" for its own name,
// "temporary" for its temporary name, "-" for neither.
std::string reportstate() {
  std::string seen;
  if (tvxtest::fileexists("TVX_AutoSimilarity.log")) seen += "name";
  if (tvxtest::fileexists("TVX_AutoSimilarity.log.tmp")) seen += "temporary";
  // Both names present give nametemporary; neither gives the dash.
  return seen.empty() ? "-" : seen;
}

TEST(Reports, ReportTakesItsNameWhenClosed) {
  std::string dir = scratchdir("reportname");
  auto r = runinprocess(
      [] {
        openreport(unit_autosim);
        writerecord(unit_autosim, "row");
        // While open, the report exists only under its temporary name.
        std::string seen = reportstate();
        closeunit(unit_autosim);
        writerecord(unit_screen, seen + " " + reportstate());
      },
      dir);
  EXPECT_EQ(r.status, 0);
  // Closing moves the report to its own name and removes the temporary one.
  EXPECT_EQ(r.out, "temporary name\n");
  EXPECT_EQ(readfile(dir + "/TVX_AutoSimilarity.log"), "row\n");
}

TEST(Reports, ReportThatEndsBadlyLeavesNoFile) {
  // The report's temporary name leads to a device on which every write fails: within the
  // records (beyond the buffer) or when the buffer is written at the close.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The link is made before openreport, so the report's writes go through it to the device.
  auto writetofull = [](std::size_t bytes) {
    ::symlink("/dev/full", "TVX_AutoSimilarity.log.tmp");
    openreport(unit_autosim);
    // Each record is 99 characters plus its newline, so n counts bytes: 200000 gives 2000 records,
    // which fail while writing; 10000 gives 100, which fail only when the buffer is written at the
    // close.
    for (std::size_t n = 0; n < bytes; n += 100) writerecord(unit_autosim, std::string(99, 'x'));
    closeunit(unit_autosim);
  };
  // The failure names the report by its own name, not by the temporary one.
  const std::string nospace =
      "Tessivondra: cannot write auto-similarity report 'TVX_AutoSimilarity.log': No space left on device\n";
  struct tcase {
    std::string what;
    std::function<void()> fn;
    int status;
    std::string err;
  };
  // A stop leaves status 1 and no line; any other failure, status 2 and its own line. In every
  // case no file is left under either name.
  const tcase cases[] = {
      {"write fails", [&] { writetofull(200000); }, 2, nospace},
      {"close fails", [&] { writetofull(10000); }, 2, nospace},
      {"stop mid-report",
       [] {
         openreport(unit_autosim);
         writerecord(unit_autosim, "row");
         stoprun();
       },
       1, ""},
      {"failure elsewhere mid-report",
       [] {
         openreport(unit_autosim);
         writerecord(unit_autosim, "row");
         iofail("cannot read somewhere");
       },
       2, "Tessivondra: cannot read somewhere\n"},
      {"name taken by a folder",
       [] {
         ::mkdir("TVX_AutoSimilarity.log", 0755);
         openreport(unit_autosim);
         writerecord(unit_autosim, "row");
         closeunit(unit_autosim);
       },
       2, "Tessivondra: cannot create auto-similarity report 'TVX_AutoSimilarity.log': Is a directory\n"},
  };
  for (const tcase& c : cases) {
    // Each case gets its own folder, so no case sees what another left.
    std::string dir = scratchdir("reportfails");
    auto r = runinprocess(c.fn, dir);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    // is_symlink also catches a link whose target cannot be reached as a file, such as the one to
    // /dev/full.
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/TVX_AutoSimilarity.log.tmp") ||
                 tvxtest::fileexists(dir + "/TVX_AutoSimilarity.log.tmp"))
        << c.what;
    // readfile gives <missing> for an absent file; only the folder the last case made may stand
    // under the report's name.
    EXPECT_TRUE(readfile(dir + "/TVX_AutoSimilarity.log") == "<missing>" ||
                std::filesystem::is_directory(dir + "/TVX_AutoSimilarity.log"))
        << c.what;
  }
}

TEST(Reports, EarlierReportsAreRemoved) {
  const char* names[] = {"TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log", "TVX_WeightedNrGenerations.log",
                         "TVX_EquivalentNrBaseIndiv", "TVX_AutoSimilarity.log.tmp"};
  std::string dir = scratchdir("removereports");
  for (const char* name : names) tvxtest::writefile(dir + "/" + name, "old\n");
  tvxtest::writefile(dir + "/fort.9", "old\n");
  // removereports deletes the four reports and the temporary name but leaves the warning file.
  auto r = runinprocess([] { removereports(); }, dir);
  EXPECT_EQ(r.status, 0);
  for (const char* name : names) EXPECT_FALSE(tvxtest::fileexists(dir + "/" + name)) << name;
  EXPECT_EQ(readfile(dir + "/fort.9"), "old\n");

  // A folder under a report's name cannot be removed: better said now than after the analyses.
  ASSERT_EQ(::mkdir((dir + "/TVX_EquivalentNrBaseIndiv").c_str(), 0755), 0);
  auto folder = runinprocess([] { removereports(); }, dir);
  // A name that cannot be removed fails the run with status 2 before anything else is done.
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err,
            "Tessivondra: cannot remove equivalent numbers report 'TVX_EquivalentNrBaseIndiv': Is a directory\n");
}

TEST(Channels, OpenFilesKeepWhatWasWrittenBeforeAStop) {
  std::string dir = scratchdir("stop");
  auto r = runinprocess(
      [] {
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        writefree(unit_log, {"kept"});
        stoprun();
      },
      dir);
  // stoprun ends with status 1, and the log still holds what was written before it.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " kept\n");
}

}  // namespace
}  // namespace tvx::io
