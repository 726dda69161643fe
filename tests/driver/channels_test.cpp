/*
 * Tests the output channels and the stop routines, each case run in a child process through
 * runchild, whose captured standard output, standard error and exit status are compared, with
 * files written in a scratch folder. The free-format cases fix how texts and integers are laid out
 * in one record. The channel cases cover record lengths, the 80-character split on the screen and
 * warning units, the warning file opened only by its first write, and which units are open when.
 * The stop cases fix exit status 1 for a plain stop and 2 with a "Tessivondra: " message for
 * failures.
 */
#include "driver/channels.h"

#include <gtest/gtest.h>

#include "driver/stops.h"
#include "support/run.h"

namespace tvx::io {
namespace {

using tvxtest::readfile;
using tvxtest::runchild;
using tvxtest::scratchdir;

// An integer fills a right-justified field of 12 characters, so 32 after the text ending "used: "
// becomes ten blanks and "32". The record opens with one blank, and a text is copied as it stands,
// trailing blanks included.
TEST(FreeFormat, TightLayoutPutsItemsBackToBack) {
  EXPECT_EQ(freetext({" Main: qualifier used: ", 32, std::string(30, ' ').replace(0, 7, "missing")}),
            "  Main: qualifier used:           32missing" + std::string(23, ' '));
  EXPECT_EQ(freetext({"abc"}), " abc");
  // An empty item list gives an empty string, without even the opening blank.
  EXPECT_EQ(freetext({}), "");
}

// Worked count: 1 + "Generation " 11 + field 12 + blank 1 + ": " 2 + field 12 + blank 1 + "
// individuals" 12 = 52. An integer first starts straight with its 12-character field.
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

// Each screen record is one blank plus at most 79 characters, so 100 characters split into 79 and
// 21, while 79 fit in one record.
TEST(FreeFormat, ScreenDividesLongRecordsAtEighty) {
  auto r = runchild([] {
    writefree(unit_screen, {std::string(100, 'a')});
    writefree(unit_screen, {std::string(79, 'b')});
  });
  EXPECT_EQ(r.out, " " + std::string(79, 'a') + "\n " + std::string(21, 'a') + "\n " +
                       std::string(79, 'b') + "\n");
}

// The run log takes the 300 characters and the opening blank as one line, and writerecord adds no
// opening blank.
TEST(Channels, RunLogKeepsLongRecordsWhole) {
  std::string dir = scratchdir("log");
  auto r = runchild(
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

// A record of exactly the record length is written. One longer stops the run with status 2, and
// what was already written stays in the file.
TEST(Channels, RecordLongerThanTheRecordLengthIsAFailure) {
  std::string dir = scratchdir("reclen");
  auto r = runchild(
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

// A run without warnings leaves an existing fort.9 as it is. The first warning replaces its
// content, and warnings split at 80 like the screen.
TEST(Channels, WarningFileIsCreatedByTheFirstWarningOnly) {
  std::string dir = scratchdir("warn");
  tvxtest::writefile(dir + "/fort.9", "old\n");
  auto quiet = runchild([] { writefree(unit_screen, {"no warning"}); }, dir);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(readfile(dir + "/fort.9"), "old\n");
  auto warned = runchild([] { writefree(unit_warn, {std::string(90, 'w')}); }, dir);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(readfile(dir + "/fort.9"), " " + std::string(79, 'w') + "\n " + std::string(11, 'w') + "\n");
}

// The error unit writes the 100 characters unsplit and without an opening blank. After closeall,
// iofail still reaches standard error.
TEST(Channels, StandardErrorTakesWholeRecordsAndStaysUsableAfterClosing) {
  auto r = runchild([] {
    writerecord(unit_error, std::string(100, 'e'));
    closeall();
    iofail("late");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string(100, 'e') + "\nTessivondra: late\n");
}

// The flags are screen, error, warning and log. Screen and error are open from the start, the
// warning unit opens on its first write and stays open, and the log is open only between
// openoutput and closeunit.
TEST(Channels, UnitOpenFollowsOpenAndClose) {
  std::string dir = scratchdir("unitopen");
  auto r = runchild(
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

// A plain stop exits 1 silently. Each failure exits 2, and iofailfile appends the system text for
// the error number.
TEST(Stops, ExitStatusesAndMessages) {
  struct row {
    std::function<void()> fn;
    int status;
    std::string err;
  };
  const row rows[] = {
      {[] { stoprun(); }, 1, ""},
      {[] { iofailfile("open", "pedigree file", "ped.txt", ENOENT); }, 2,
       "Tessivondra: cannot open pedigree file 'ped.txt': No such file or directory\n"},
      {[] { iofailnoname("genotype file"); }, 2, "Tessivondra: no genotype file name given\n"},
      {[] { internalerror("broken"); }, 2, "Tessivondra: internal error: broken\n"},
      {[] { outofmemory("the Q matrix"); }, 2, "Tessivondra: cannot allocate memory for the Q matrix\n"},
  };
  for (const row& r : rows) {
    auto res = runchild(r.fn);
    EXPECT_EQ(res.status, r.status);
    EXPECT_EQ(res.err, r.err);
  }
}

// Records written before a stop are still in the file afterwards.
TEST(Stops, OpenFilesKeepWhatWasWrittenBeforeAStop) {
  std::string dir = scratchdir("stop");
  auto r = runchild(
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
