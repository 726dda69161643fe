// The report table layout: bar rows, title rows, body rows and the close, rows of 1 to 19
// cells in a report file, and the column counts and row lengths refused.
#include "platform/tablewriter.h"

#include <gtest/gtest.h>

#include "platform/channels.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

// ncols runs of 25 '=' joined by single blanks: 26 × ncols − 1 characters.
std::string bar(int ncols) {
  std::string row;
  for (int c = 0; c < ncols; ++c) row += (c ? " " : "") + std::string(25, '=');
  return row;
}

// Writes a table of ncols columns with the given number of title and body rows to a report
// file and returns the file's contents.
std::string writetable(int ncols, int ntitles, int nbody) {
  std::string dir = scratchdir("table");
  auto r = runinprocess(
      [=] {
        io::openoutput(io::unit_descr, "t.log", io::reclen_report, "report");
        std::vector<std::string> titles;
        for (int l = 1; l <= ntitles; ++l)
          for (int c = 1; c <= ncols; ++c) titles.push_back("t" + std::to_string(l) + std::to_string(c));
        writetableheader(ntitles, ncols, titles, io::unit_descr);
        for (int b = 1; b <= nbody; ++b)
          writetablebodyline(ncols, std::vector<std::string>(ncols, "b"), io::unit_descr);
        writetableclose(ncols, io::unit_descr);
        io::closeunit(io::unit_descr);
      },
      dir);
  // The child's standard error is shown when the table fails.
  EXPECT_EQ(r.status, 0) << r.err;
  return readfile(dir + "/t.log");
}

TEST(TableWriter, OneColumnRowsAreTheBareCell) {
  auto rows = lines(writetable(1, 2, 1));
  // A bar, two title rows, a bar, one body row, the closing bar and three empty lines: 9.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], bar(1));
  // A cell is its text left-aligned in 25 positions.
  EXPECT_EQ(rows[1], "t11" + std::string(22, ' '));
  EXPECT_EQ(rows[2], "t21" + std::string(22, ' '));
  EXPECT_EQ(rows[3], bar(1));
  EXPECT_EQ(rows[4], "b" + std::string(24, ' '));
  EXPECT_EQ(rows[5], bar(1));
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[7], "");
  EXPECT_EQ(rows[8], "");
}

TEST(TableWriter, ElevenColumnsGiveRowsOf285Characters) {
  std::string text = writetable(11, 2, 2);
  auto rows = lines(text);
  ASSERT_EQ(rows.size(), 10u);
  // Rows 0 to 6 are the bar, two titles, bar, two body rows and closing bar, each 11 × 26 − 1 =
  // 285 characters.
  for (int k : {0, 1, 2, 3, 4, 5, 6}) EXPECT_EQ(rows[k].size(), 285u) << k;
  EXPECT_EQ(rows[0], bar(11));
  EXPECT_EQ(rows[4].substr(0, 27), "b" + std::string(24, ' ') + " b");
  // The last 8 characters are the closing bar's final four '=', at 281 to 284, its newline and
  // three empty lines.
  EXPECT_EQ(text.substr(text.size() - 8), bar(11).substr(281) + "\n\n\n\n");
}

TEST(TableWriter, HeadWithoutBody) {
  std::string text = writetable(2, 2, 0);
  // With no body rows, the header's closing bar and the table's close follow each other.
  std::string want = bar(2) + "\n" + "t11" + std::string(22, ' ') + " t12" + std::string(22, ' ') + "\n" +
                     "t21" + std::string(22, ' ') + " t22" + std::string(22, ' ') + "\n" + bar(2) + "\n" +
                     bar(2) + "\n\n\n\n";
  EXPECT_EQ(text, want);
}

TEST(TableWriter, ColumnCountOutsideItsRangeIsAnInternalError) {
  for (int ncols : {0, 1000}) {
    auto r = runinprocess([=] { writetableclose(ncols, io::unit_screen); });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.kind, stopkind::internal);
    EXPECT_EQ(r.err.rfind("Tessivondra: internal error: table of ", 0), 0u) << r.err;
    // The column count is checked before anything is written.
    EXPECT_EQ(r.out, "");
  }
}

TEST(TableWriter, RowTooLongForAReportFileIsAFailure) {
  std::string dir = scratchdir("wide");
  auto r = runinprocess(
      [] {
        io::openoutput(io::unit_descr, "t.log", io::reclen_report, "report");
        // 19 columns make 19 × 26 − 1 = 493 characters, within 500; 20 columns make 519, which
        // fails.
        writetableclose(19, io::unit_descr);
        writetableclose(20, io::unit_descr);
      },
      dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exceeds the record length 500"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tvx
