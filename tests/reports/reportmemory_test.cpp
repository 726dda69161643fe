// The check of the auto-similarity tables against the memory at hand.
#include <gtest/gtest.h>

#include "reports/reports.h"
#include "support/run.h"

namespace tvx {
namespace {

TEST(ReportMemory, AutoSimilarityThatDoesNotFitStopsTheRun) {
  struct tcase {
    std::int32_t npop, nefftr;
    double room;
    std::string err;  // empty: it fits
  };
  // 52000 base populations: a matrix of 10.8 GB and the pair sums of one analysis, as much
  // again. With 1000 and many effect-trait codes, one pass sums as many analyses as half a
  // gigabyte holds.
  const tcase cases[] = {
      {52000, 1, 21.0e9, "Tessivondra: cannot allocate memory for auto-similarity of 52000 base populations (21.6 GB)\n"},
      {52000, 1, 22.0e9, ""},
      {1000, 100, 0.5e9, "Tessivondra: cannot allocate memory for auto-similarity of 1000 base populations (0.5 GB)\n"},
      {1000, 1, 0.5e9, ""},
      {0, 0, 1.0e6, ""},
  };
  for (const tcase& c : cases) {
    auto r = tvxtest::runinprocess([&] { checkautosimroom(c.npop, c.nefftr, c.room); });
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 2) << c.npop << " " << c.nefftr;
    EXPECT_EQ(r.err, c.err) << c.npop << " " << c.nefftr;
  }
}

}  // namespace
}  // namespace tvx
