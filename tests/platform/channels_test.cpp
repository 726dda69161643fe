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

TEST(FreeFormat, TightLayoutPutsItemsBackToBack) {
  EXPECT_EQ(freetext({" Main: qualifier used: ", 32, std::string(30, ' ').replace(0, 7, "missing")}),
            "  Main: qualifier used:           32missing" + std::string(23, ' '));
  EXPECT_EQ(freetext({"abc"}), " abc");
  EXPECT_EQ(freetext({}), "");
}

TEST(FreeFormat, SpacedLayoutPutsABlankBeforeATextAfterAnInteger) {
  std::string line = freetextspaced({"Generation ", 1, ": ", 0, " individuals"});
  EXPECT_EQ(line.size(), 52u);
  EXPECT_EQ(line, " Generation            1 :            0  individuals");
  std::string count = freetextspaced(
      {" Number of genotyped individuals providing (some) genomic information to base populations is: ", 4});
  EXPECT_EQ(count.size(), 107u);
  EXPECT_EQ(count.substr(0, 8), "  Number");
  EXPECT_EQ(freetextspaced({7, "x"}), "           7 x");
}

TEST(FreeFormat, ScreenDividesLongRecordsAtEighty) {
  auto r = runinprocess([] {
    writefree(unit_screen, {std::string(100, 'a')});
    writefree(unit_screen, {std::string(79, 'b')});
  });
  EXPECT_EQ(r.out, " " + std::string(79, 'a') + "\n " + std::string(21, 'a') + "\n " +
                       std::string(79, 'b') + "\n");
}

// A record of 250 characters goes on in three further lines, on the screen and in the
// warning file alike: the first line takes 80 characters of the record, each further line
// one blank and the next 79.
TEST(FreeFormat, LongRecordContinuesInLinesOfEighty) {
  std::string text;  // 249 characters: "abcdefghij" 24 times and "abcdefghi"
  for (int k = 0; k < 25; ++k) text += "abcdefghij";
  text.pop_back();
  std::string groups;  // seven whole groups
  for (int k = 0; k < 7; ++k) groups += "abcdefghij";
  const std::string want = " " + groups + "abcdefghi\n" +  // record characters 1-80
                           " j" + groups + "abcdefgh\n" +   // 81-159
                           " ij" + groups + "abcdefg\n" +   // 160-238
                           " hijabcdefghi\n";               // 239-250
  for (const std::string& line : tvxtest::lines(want)) EXPECT_LE(line.size(), 80u) << line;
  std::string dir = scratchdir("longrecord");
  auto r = runinprocess(
      [&] {
        writefree(unit_screen, {text});
        writefree(unit_warn, {text});
      },
      dir);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(readfile(dir + "/fort.9"), want);
}

TEST(Channels, RunLogKeepsLongRecordsWhole) {
  std::string dir = scratchdir("log");
  auto r = runinprocess(
      [] {
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        writefree(unit_log, {std::string(300, 'x')});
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
        writerecord(unit_descr, std::string(500, 'x'));
        writerecord(unit_descr, std::string(501, 'x'));
      },
      dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "Tessivondra: cannot write descriptive statistics report 'report.log': a record of 501 "
            "characters exceeds the record length 500\n");
  EXPECT_EQ(readfile(dir + "/report.log"), std::string(500, 'x') + "\n");
}

TEST(Channels, WarningFileIsCreatedByTheFirstWarningOnly) {
  std::string dir = scratchdir("warn");
  tvxtest::writefile(dir + "/fort.9", "old\n");
  auto quiet = runinprocess([] { writefree(unit_screen, {"no warning"}); }, dir);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(readfile(dir + "/fort.9"), "old\n");
  auto warned = runinprocess([] { writefree(unit_warn, {std::string(90, 'w')}); }, dir);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(readfile(dir + "/fort.9"), " " + std::string(79, 'w') + "\n " + std::string(11, 'w') + "\n");
}

TEST(Channels, StandardErrorTakesWholeRecordsAndStaysUsableAfterClosing) {
  auto r = runinprocess([] {
    writerecord(unit_error, std::string(100, 'e'));
    closeall();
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
          return std::string{unitopen(unit_screen) ? 'o' : '-', unitopen(unit_error) ? 'o' : '-',
                             unitopen(unit_warn) ? 'o' : '-', unitopen(unit_log) ? 'o' : '-'};
        };
        std::string seen = flags();
        openoutput(unit_log, "Tessivondra.log", reclen_log, "run log");
        writefree(unit_warn, {"w"});
        seen += " " + flags();
        closeunit(unit_log);
        seen += " " + flags();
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
  return seen.empty() ? "-" : seen;
}

TEST(Reports, ReportTakesItsNameWhenClosed) {
  std::string dir = scratchdir("reportname");
  auto r = runinprocess(
      [] {
        openreport(unit_autosim);
        writerecord(unit_autosim, "row");
        std::string seen = reportstate();
        closeunit(unit_autosim);
        writerecord(unit_screen, seen + " " + reportstate());
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "temporary name\n");
  EXPECT_EQ(readfile(dir + "/TVX_AutoSimilarity.log"), "row\n");
}

TEST(Reports, ReportThatEndsBadlyLeavesNoFile) {
  // The report's temporary name leads to a device on which every write fails: within the
  // records (beyond the buffer) or when the buffer is written at the close.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto writetofull = [](std::size_t bytes) {
    ::symlink("/dev/full", "TVX_AutoSimilarity.log.tmp");
    openreport(unit_autosim);
    for (std::size_t n = 0; n < bytes; n += 100) writerecord(unit_autosim, std::string(99, 'x'));
    closeunit(unit_autosim);
  };
  const std::string nospace =
      "Tessivondra: cannot write auto-similarity report 'TVX_AutoSimilarity.log': No space left on device\n";
  struct tcase {
    std::string what;
    std::function<void()> fn;
    int status;
    std::string err;
  };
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
    std::string dir = scratchdir("reportfails");
    auto r = runinprocess(c.fn, dir);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/TVX_AutoSimilarity.log.tmp") ||
                 tvxtest::fileexists(dir + "/TVX_AutoSimilarity.log.tmp"))
        << c.what;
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
  auto r = runinprocess([] { removereports(); }, dir);
  EXPECT_EQ(r.status, 0);
  for (const char* name : names) EXPECT_FALSE(tvxtest::fileexists(dir + "/" + name)) << name;
  EXPECT_EQ(readfile(dir + "/fort.9"), "old\n");

  // A folder under a report's name cannot be removed: better said now than after the analyses.
  ASSERT_EQ(::mkdir((dir + "/TVX_EquivalentNrBaseIndiv").c_str(), 0755), 0);
  auto folder = runinprocess([] { removereports(); }, dir);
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
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " kept\n");
}

}  // namespace
}  // namespace tvx::io
