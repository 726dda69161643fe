// The auto-similarity table writer on matrices given directly: thresholds and histogram
// bins, the near-unity partner table, the mean's divisor and the rows it fills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "reports/autosimilarity.h"
#include "reports/reportrun.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::lines;
using tvxtest::barrow;
using tvxtest::blankcell;
using tvxtest::cellrow;
using tvxtest::joincells;
using tvxtest::leftcell;
using tvxtest::rightcell;
using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

struct written {
  std::vector<std::string> report;  // the section in the report file
  std::vector<std::string> rows;    // rows 1 to 3 of the summary table, then of the histogram table
};

// Writes the analysis label with matrix m (row after row) and the given base-population
// labels as analysis 2 of 3, and returns the report section and the three rows of both row
// tables, each row's cells joined by "|". Rows 1 and 3 start as "x" cells.
written writeone(const std::string& label, const std::vector<float>& m,
                 const std::vector<std::string>& labels) {
  std::string dir = scratchdir("autosimtable");
  typebasepop basepop;
  basepop.npop = static_cast<std::int32_t>(labels.size());
  allocate1(basepop.label, basepop.npop, std::string(25, ' '));
  for (std::int32_t k = 1; k <= basepop.npop; ++k) basepop.label[k] = fixtext(labels[static_cast<std::size_t>(k - 1)], 25);
  typeautosim autosim;
  autosim.npop = basepop.npop;
  autosim.v = m;
  cellrows stats, histo;
  allocate1(stats, 3, std::vector<std::string>(nstatscells, "x"));
  allocate1(histo, 3, std::vector<std::string>(nhistocells, "x"));
  auto r = runinprocess(
      [&] {
        io::openoutput(io::unit_autosim, "TVX_AutoSimilarity.log", io::reclen_report,
                       "auto-similarity report");
        writeautosimtable(label, autosim, basepop, stats, histo, 2);
        io::closeunit(io::unit_autosim);
      },
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  written w{lines(readfile(dir + "/TVX_AutoSimilarity.log")), {}};
  for (const cellrows* t : {&stats, &histo})
    for (std::size_t k = 1; k <= 3; ++k) {
      std::string joined;
      for (const std::string& cell : (*t)[k]) joined += (joined.empty() ? "" : "|") + cell;
      w.rows.push_back(joined);
    }
  return w;
}

// The histogram row with the given bin counts, cells joined by "|".
std::string histogramrow(const std::string& name, std::vector<int> counts) {
  std::vector<std::string> cells = {leftcell(name)};
  for (int c : counts) cells.push_back(rightcell(std::to_string(c)));
  return joincells(cells, "|");
}

// Base population 1 sees base population 2 with the value v; base population 2 has no
// information. Where v falls: its histogram bin (the bounds are 32-bit reals, a value on a
// bound goes to the lower bin), whether it is a zero pair (|v| <= 1.0E-8) and whether it
// is near-unity (v > 0.95), shown in the per-population row, the partner table and the
// summary row.
TEST(AutoSimTable, ThresholdsAndHistogramBins) {
  struct tcase {
    float v;
    int bin;
    bool zero;
    bool unity;
  };
  auto up = [](float x) { return std::nextafter(x, 2.0f); };
  const tcase cases[] = {
      {0.0f, 1, true, false},         {1.0e-8f, 1, true, false},   {-1.0e-8f, 1, true, false},
      {up(1.0e-8f), 1, false, false}, {0.1f, 1, false, false},     {up(0.1f), 2, false, false},
      {0.3f, 3, false, false},        {up(0.3f), 4, false, false}, {0.5f, 5, false, false},
      {up(0.5f), 6, false, false},    {0.6f, 6, false, false},     {up(0.6f), 7, false, false},
      {0.7f, 7, false, false},        {up(0.7f), 8, false, false}, {0.9f, 9, false, false},
      {up(0.9f), 10, false, false},   {0.95f, 10, false, false},   {up(0.95f), 10, false, true},
      {1.0f, 10, false, true},
  };
  for (const tcase& t : cases) {
    SCOPED_TRACE(t.v);
    written w = writeone("Genotype", {-1.0f, t.v, -1.0f, -1.0f}, {"P1", "P2"});
    ASSERT_EQ(w.report.size(), 22u);
    // The minimum starts at 1.0 and the maximum at 0.0; the mean divides by npop - 1 = 1.
    const std::string shown(trimleft(twodecimals(t.v)));
    const std::string largest(trimleft(twodecimals(std::max(t.v, 0.0f))));
    EXPECT_EQ(w.report[5], cellrow({leftcell("P1"), rightcell(shown), rightcell(largest), rightcell(shown),
                                rightcell(t.zero ? "1" : "0"), rightcell(t.unity ? "1" : "0")}));
    EXPECT_EQ(w.report[6],
              cellrow({leftcell("P2"), leftcell("No information in data!"), blankcell, blankcell, blankcell, blankcell}));
    EXPECT_EQ(w.report[17], t.unity ? cellrow({leftcell("P1").substr(0, 22) + " ~ ", rightcell("P2")})
                                    : leftcell("P1").substr(0, 22) + " ~ ");
    EXPECT_EQ(w.rows[1],
              joincells({leftcell("Genotype"), rightcell("2"), rightcell("1"), rightcell(t.unity ? "1" : "0")}, "|"));
    std::vector<int> counts(10, 0);
    counts[static_cast<std::size_t>(t.bin - 1)] = 1;
    EXPECT_EQ(w.rows[4], histogramrow("Genotype", counts));
  }
}

// Base population 1 has near-unity auto-similarity with every other one; the partner
// table lists ten to a row, each row but the first starting with a blankcell cell. Own labels
// are cut to 22 characters before " ~ ", partner labels to 19 and right-aligned.
TEST(AutoSimTable, PartnerRowsHoldTenPartnersEach) {
  auto partnerlabel = [](int j) {
    return "Partner-" + inttext(j, 2) + "-ABCDEFGHIJKLMN";
  };  // 25 characters
  auto partnercell = [&](int j) { return rightcell(partnerlabel(j).substr(0, 19)); };
  const std::string own = "OwnLabel-ABCDEFGHIJKLMNOP";
  struct tcase {
    int npartners;
    std::vector<std::vector<int>> rows;  // partners per row; 0 marks the own cell, -1 a blankcell cell
  };
  const tcase cases[] = {
      {10, {{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
      {11, {{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {-1, 12}}},
      {20, {{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {-1, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}}},
  };
  for (const tcase& t : cases) {
    SCOPED_TRACE(t.npartners);
    const int npop = t.npartners + 1;
    std::vector<float> m(static_cast<std::size_t>(npop * npop), -1.0f);
    for (int j = 2; j <= npop; ++j) m[static_cast<std::size_t>(j - 1)] = 1.0f;
    std::vector<std::string> labels = {own};
    for (int j = 2; j <= npop; ++j) labels.push_back(partnerlabel(j));
    written w = writeone("Genotype", m, labels);

    const std::size_t first = 10 + static_cast<std::size_t>(npop) + 5;  // first partner row
    ASSERT_GE(w.report.size(), first + t.rows.size() + 1);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      std::vector<std::string> cells;
      for (int p : t.rows[r])
        cells.push_back(p == 0 ? own.substr(0, 22) + " ~ " : p < 0 ? blankcell : partnercell(p));
      EXPECT_EQ(w.report[first + r], cellrow(cells)) << r;
    }
    EXPECT_EQ(w.report[first + t.rows.size()], barrow(11));
    EXPECT_EQ(w.rows[1], joincells({leftcell("Genotype"), rightcell(std::to_string(npop)),
                                 rightcell(std::to_string(npop - 1)), rightcell("1")},
                                "|"));
  }
}

// Labels keep their leading blanks: as stored in the per-population table, cut in the
// partner table; a partner's trailing blanks are dropped before it is right-aligned.
TEST(AutoSimTable, LabelsWithBlanks) {
  written w = writeone("Genotype", {-1.0f, 1.0f, 1.0f, -1.0f}, {"   lead", "short"});
  ASSERT_EQ(w.report.size(), 23u);
  EXPECT_EQ(w.report[5].substr(0, 25), leftcell("   lead"));
  EXPECT_EQ(w.report[17], cellrow({leftcell("   lead").substr(0, 22) + " ~ ", rightcell("short")}));
  EXPECT_EQ(w.report[18], cellrow({leftcell("short").substr(0, 22) + " ~ ", rightcell("   lead")}));
}

// An off-diagonal -1.0 in a row with information (not produced by the analyses) is left out
// of the statistics but not out of the mean's divisor npop - 1, and counts in bin 1.
TEST(AutoSimTable, NoInformationElementInARowWithInformation) {
  written w = writeone("Genotype", {-1.0f, 0.6f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f},
                       {"P1", "P2", "P3"});
  ASSERT_GT(w.report.size(), 7u);
  EXPECT_EQ(w.report[5],
            cellrow({leftcell("P1"), rightcell("0.60"), rightcell("0.60"), rightcell("0.30"), rightcell("0"), rightcell("0")}));
  EXPECT_EQ(w.rows[4], histogramrow("Genotype", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

// A label longer than a cell stands whole on the report's label lines and cut to 25
// characters in the run-log rows; only row 2 of the row tables changes.
TEST(AutoSimTable, LongLabelAndUntouchedRows) {
  const std::string name = "Gen&Phen: animal_adjustedweaningweight";
  written w = writeone(name + "     ", {}, {});
  ASSERT_EQ(w.report.size(), 19u);
  EXPECT_EQ(w.report[0], " " + name);
  EXPECT_EQ(w.report[9], " " + name);
  EXPECT_EQ(w.report[10], "  List of pairs with near-unity auto-similarity for ");
  EXPECT_EQ(w.rows[0], "x|x|x|x");
  EXPECT_EQ(w.rows[1], joincells({name.substr(0, 25), rightcell("0"), rightcell("0"), rightcell("0")}, "|"));
  EXPECT_EQ(w.rows[2], "x|x|x|x");
  EXPECT_EQ(w.rows[3], "x|x|x|x|x|x|x|x|x|x|x");
  EXPECT_EQ(w.rows[4], histogramrow(name.substr(0, 25), std::vector<int>(10, 0)));
  EXPECT_EQ(w.rows[5], "x|x|x|x|x|x|x|x|x|x|x");
}

}  // namespace
}  // namespace tvx
