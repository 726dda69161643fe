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
using tvxtest::runchild;
using tvxtest::scratchdir;

TEST(ExitInfo, MessageLineWithValues) {
  struct row { std::string txt; std::vector<float> values; std::string line; };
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
    EXPECT_EQ(exitinfoline(r.txt, r.values), r.line) << r.txt.substr(0, 10);
  }
}

TEST(ExitInfo, WritesThreeLinesAndEndsWithTheCode) {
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
    std::string dir = scratchdir("exitinfo");
    std::int64_t code = r.code;
    auto res = runchild(
        [code] {
          io::openoutput(io::unit_log, "Tessivondra.log", io::reclen_log, "run log");
          io::writefree(io::unit_log, {"kept"});
          io::writefree(io::unit_screen, {"before"});
          exit_info("done   ", code, {2.5f, 7.0f});
        },
        dir);
    EXPECT_EQ(res.status, r.status) << r.code;
    EXPECT_EQ(res.err, "done       2.5000  7\n" + progline +
                           " Hoofdprogramma wordt nu afgesloten met exitcode:" + r.shown + "\n")
        << r.code;
    EXPECT_EQ(res.out, " before\n");
    EXPECT_EQ(readfile(dir + "/Tessivondra.log"), " kept\n");
  }
}

TEST(Virhemessu, WritesToScreenAndWarningFileAndStops) {
  std::string dir = scratchdir("virhemessu");
  auto r = runchild([] { virhemessu("ERROR(x)  ", "what went wrong"); }, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  auto out = tvxtest::lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], " ERROR(x)  ");  // full length, trailing blanks kept
  EXPECT_EQ(out[1], " what went wrong");
  EXPECT_EQ(out[2].substr(0, 20), " Program aborted at ");
  EXPECT_EQ(out[2].size(), 44u);
  EXPECT_EQ(readfile(dir + "/fort.9"), r.out);
}

TEST(NewUnit, FirstChannelFromTenThatIsNotOpen) {
  std::string dir = scratchdir("newunit");
  auto r = runchild(
      [] {
        std::string seen = std::to_string(new_unit());
        io::openoutput(10, "ten", 0, "file");
        io::openoutput(12, "twelve", 0, "file");
        seen += " " + std::to_string(new_unit());
        io::openoutput(11, "eleven", 0, "file");
        seen += " " + std::to_string(new_unit());
        io::closeunit(10);
        seen += " " + std::to_string(new_unit());
        io::writerecord(io::unit_screen, seen);
      },
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "10 11 13 10\n");
}

TEST(NewUnit, AllChannelsOpenStopsTheRun) {
  std::string dir = scratchdir("newunitfull");
  auto r = runchild(
      [] {
        for (int unit = 10; unit <= 100; ++unit)
          io::openoutput(unit, "f" + std::to_string(unit), 0, "file");
        new_unit();
        io::writerecord(io::unit_screen, "returned");
      },
      dir);
  EXPECT_EQ(r.status, 1);
  auto out = tvxtest::lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], " ERROR(new_unit)");
  EXPECT_EQ(out[1], " No valid unit number from 10-100 available");
  EXPECT_EQ(out[2].substr(0, 20), " Program aborted at ");
  EXPECT_EQ(readfile(dir + "/fort.9"), r.out);
}

}  // namespace
}  // namespace tvx
