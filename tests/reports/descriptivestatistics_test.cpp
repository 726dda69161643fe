// Descriptive statistics report: record types, size classes of Table 1 and a parent code
// that names no base population.
#include <gtest/gtest.h>

#include "reports/reportrun.h"
#include "reports/reports.h"

namespace tvx {
namespace {

using tvxtest::indiv;
using tvxtest::parents;
using tvxtest::tablerows;

// Only the sire unknown counts for the sire's base population; a base population that no
// parent carries has a row of zeros and is counted in class "1-2".
TEST(DescriptiveStatistics, SireUnknownAndBasePopulationWithoutBaseIndividuals) {
  // nindiv 3, base populations 1..3 are codes 4..6.
  const typeindividuals ind = tvxtest::makeindividuals({parents(6, 6), parents(5, 1), parents(1, 2)}, 3, 0);
  const typebasepop basepop = tvxtest::makebasepop(3);
  auto out = tvxtest::runreports([&] { computedescriptivestatistics(ind, 3, basepop); });
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  const std::string& report = out["TVX_DescriptiveStats.log"];
  using row = std::vector<std::string>;
  EXPECT_EQ(tablerows(report, "-1"), std::vector<row>{row({"-1", "4", "0", "0", "0", "0"})});
  EXPECT_EQ(tablerows(report, "-2"), std::vector<row>{row({"-2", "5", "1", "0", "0", "1"})});
  EXPECT_EQ(tablerows(report, "-3"), std::vector<row>{row({"-3", "6", "1", "1", "0", "0"})});
  const std::string& log = out["Tessivondra.log"];
  EXPECT_NE(log.find("  Total number of base animals in pedigree:            2\n"), std::string::npos) << log;
  EXPECT_EQ(tablerows(log, "In pedigree"),
            std::vector<row>{row({"In pedigree", "3", "0", "0", "0", "0", "0", "0", "0", "0"})});
}

// A base population with total base individuals n falls into the class column given.
TEST(DescriptiveStatistics, SizeClassBounds) {
  struct sizecase {
    int total;
    int column;  // column of Table 1 that counts it (2 = "1-2" ... 10 = "500+")
  };
  const sizecase cases[] = {{0, 2},  {2, 2},  {3, 3},  {5, 3},   {10, 4},  {20, 5},  {50, 6},
                            {100, 7}, {101, 8}, {200, 8}, {201, 9}, {500, 9}, {501, 10}};
  const typebasepop basepop = tvxtest::makebasepop(1);
  for (const sizecase& c : cases) {
    // Every individual has both parents unknown in base population 1 (code total + 1).
    std::vector<indiv> list(static_cast<std::size_t>(c.total), parents(c.total + 1, c.total + 1));
    const typeindividuals ind = tvxtest::makeindividuals(list, 1, 0);
    auto out = tvxtest::runreports([&] { computedescriptivestatistics(ind, c.total, basepop); });
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    std::vector<std::string> want(10, "0");
    want[0] = "In pedigree";
    want[static_cast<std::size_t>(c.column - 1)] = "1";
    auto rows = tablerows(out["Tessivondra.log"], "In pedigree");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], want) << "total " << c.total;
    auto detail = tablerows(out["TVX_DescriptiveStats.log"], "-1");
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_EQ(detail[0][2], std::to_string(c.total));
  }
}

TEST(DescriptiveStatistics, ParentCodeNamingNoBasePopulationIsAnInternalError) {
  // One individual, one base population (code 2): code 3 names none.
  const typeindividuals ind = tvxtest::makeindividuals({parents(2, 3)}, 1, 0);
  const typebasepop basepop = tvxtest::makebasepop(1);
  auto out = tvxtest::runreports([&] { computedescriptivestatistics(ind, 1, basepop); });
  EXPECT_EQ(out.run.status, 2);
  EXPECT_EQ(out.run.err,
            "Tessivondra: internal error: parent code 3 of individual 1 names no base population "
            "(unknown parents are coded 2 to 2)\n");
}

}  // namespace
}  // namespace tvx
