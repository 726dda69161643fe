// The one-based table: its elements, its count and its range.
#include "records/table1.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tvx {
namespace {

TEST(Table1, ElementsOneToNWhatEverTheIndexType) {
  table1<int> t;
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.begin(), t.end());
  allocate1(t, 3, 7);
  EXPECT_EQ(t.count(), 3);
  t[std::int64_t{1}] = 1;
  t[std::int32_t{3}] = 3;
  t[std::size_t{2}] += 1;
  EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0), 1 + 8 + 3);
  allocate1(t, -5, 0);
  EXPECT_EQ(t.count(), 0);
}

}  // namespace
}  // namespace tvx
