// The exit utilities: the message line and its exit status, the abort message on the screen
// and in the warning file, and the search for a free channel; every stop watched in this
// process.
#include "keyedtable/exitutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

TEST(ExitMessage, LineWithValues) {
  struct row { std::string text; std::vector<float> values; std::string line; };
  const row rows[] = {
      {"done", {2.5f, 7.0f}, "done       2.5000  7"},
      {"done", {}, "done"},
      {"n:   ", {1000.0f}, "n:  1000"},       // appended after the last non-blank
      {"v", {-0.5f}, "v      -0.5000"},
      {"v", {0.0f, 1.0f, -1.0f}, "v  0  1 -1"},
      {"v", {10.0f, 99.0f, -50.0f}, "v  10  99 -50"},
      {"v", {2.00001f}, "v  2"},             // a fraction up to 1.0e-4 counts as whole
      {"v", {123456789.0f}, "v  123456792"},  // ten columns
      {"v", {1.0e9f}, "v **"},                // eleven columns fall back to two
      {std::string(1100, 'a'), {7.0f}, std::string(1100, 'a') + "  7"},  // no length limit
  };
  for (const row& r : rows) {
    EXPECT_EQ(exitmessageline(r.text, r.values), r.line) << r.text.substr(0, 10);
  }
}

TEST(ExitMessage, WritesThreeLinesAndEndsWithTheCode) {
  const std::string progline = std::string("Hoofdprogramma: ") + program_invocation_name + "\n";
  struct row { std::int64_t code; int status; const char* shown; };
  const row rows[] = {
      {7, 7, "    7"},
      {1023, 255, " 1023"},
      {256, 1, "    1"},  // low 8 bits 0 would read as success
      {0, 1, "    1"},
      {-1, 255, "   -1"},
  };
  for (const row& r : rows) {
    std::string dir = scratchdir("exitmessage");
    std::int64_t code = r.code;
    auto res = runinprocess(
        [code] {
          io::openoutput(io::unit_log, "Tessivondra.log", io::reclen_log, "run log");
          io::writefree(io::unit_log, {"kept"});
          io::writefree(io::unit_screen, {"before"});
          exitwithmessage("done   ", code, {2.5f, 7.0f});
        },
        dir);
    EXPECT_EQ(res.status, r.status) << r.code;
    EXPECT_EQ(res.kind, stopkind::exitcode) << r.code;
    EXPECT_EQ(res.err, "done       2.5000  7\n" + progline +
                           " Hoofdprogramma wordt nu afgesloten met exitcode:" + r.shown + "\n")
        << r.code;
    EXPECT_EQ(res.out, " before\n");
    EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " kept\n");
  }
}

TEST(AbortWithMessage, WritesToScreenAndWarningFileAndStops) {
  std::string dir = scratchdir("abort");
  auto r = runinprocess([] { abortwithmessage("ERROR(x)  ", "what went wrong"); }, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.kind, stopkind::programstop);
  EXPECT_EQ(r.err, "");
  auto out = tvxtest::lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], " ERROR(x)  ");  // full length, trailing blanks kept
  EXPECT_EQ(out[1], " what went wrong");
  EXPECT_EQ(out[2].substr(0, 20), " Program aborted at ");
  EXPECT_EQ(out[2].size(), 44u);
  EXPECT_EQ(readfile(dir + "/fort.9"), r.out);
}

TEST(FreeChannel, FirstChannelFromTenThatIsNotOpen) {
  std::string dir = scratchdir("freechannel");
  auto r = runinprocess(
      [] {
        std::string seen = std::to_string(freechannel());
        io::openoutput(10, "ten", 0, "file");
        io::openoutput(12, "twelve", 0, "file");
        seen += " " + std::to_string(freechannel());
        io::openoutput(11, "eleven", 0, "file");
        seen += " " + std::to_string(freechannel());
        io::closeunit(10);
        seen += " " + std::to_string(freechannel());
        io::writerecord(io::unit_screen, seen);
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "10 11 13 10\n");
}

TEST(FreeChannel, AllChannelsOpenStopsTheRun) {
  std::string dir = scratchdir("freechannelfull");
  auto r = runinprocess(
      [] {
        for (int unit = 10; unit <= 100; ++unit)
          io::openoutput(unit, "f" + std::to_string(unit), 0, "file");
        freechannel();
        io::writerecord(io::unit_screen, "returned");
      },
      dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.kind, stopkind::programstop);
  auto out = tvxtest::lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], " ERROR(new_unit)");
  EXPECT_EQ(out[1], " No valid unit number from 10-100 available");
  EXPECT_EQ(out[2].substr(0, 20), " Program aborted at ");
  EXPECT_EQ(readfile(dir + "/fort.9"), r.out);
  // Every channel the step opened is closed on the way out: the next run finds them free.
  EXPECT_EQ(runinprocess([] { io::writerecord(io::unit_screen, std::to_string(freechannel())); }, dir).out,
            "10\n");
}

}  // namespace
}  // namespace tvx
