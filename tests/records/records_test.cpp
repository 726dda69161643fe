// The table of individuals (its places per individual and code, its Q rows) and the map of IDs.
#include "records/records.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/idmap.h"

namespace tvx {
namespace {

// Every component is indexed by internal code 1..n, and every pair of individual and
// effect-trait code has a presence flag of its own: writing each pair's own value leaves
// every other pair's value in place.
TEST(Records, EveryIndividualAndCodeHasPlacesOfItsOwn) {
  typeindividuals ind = newindividuals(5, 3, 2);
  EXPECT_EQ(ind.n, 5);
  for (std::int32_t i = 1; i <= 5; ++i) {
    ind.sire[i] = 100 + i;
    ind.dam[i] = 200 + i;
    ind.orig[i] = 300 + i;
    for (std::int32_t c = 1; c <= 3; ++c) {
      ind.effecttrait[etindex(ind, i, c)] = static_cast<std::uint8_t>(10 * i + c);
      ind.genomicref[etindex(ind, i, c)] = static_cast<std::uint8_t>(10 * c + i);
    }
  }
  for (std::int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(ped(ind, i, 1), 100 + i);
    EXPECT_EQ(ped(ind, i, 2), 200 + i);
    EXPECT_EQ(ind.orig[i], 300 + i);
    for (std::int32_t c = 1; c <= 3; ++c) {
      EXPECT_EQ(ind.effecttrait[etindex(ind, i, c)], 10 * i + c) << i << " " << c;
      EXPECT_EQ(ind.genomicref[etindex(ind, i, c)], 10 * c + i) << i << " " << c;
    }
    EXPECT_TRUE(qrow(ind, i).empty());
  }
}

TEST(Records, CountsBelowOneGiveAnEmptyTable) {
  for (std::int32_t n : {0, -3}) {
    typeindividuals ind = newindividuals(n, n, n);
    EXPECT_EQ(ind.n, 0);
    EXPECT_EQ(ind.nefftr, 0);
    EXPECT_EQ(ind.npop, 0);
    EXPECT_EQ(ind.sire.count(), 0);
    EXPECT_TRUE(ind.effecttrait.empty());
  }
}

TEST(IdMap, DenseAndSparseGiveTheSameAnswers) {
  typeidmap dense, sparse;
  idmapinit(dense, 1000, 10);
  idmapinit(sparse, 2147483647, 10);
  EXPECT_TRUE(dense.dense);
  EXPECT_FALSE(sparse.dense);
  for (typeidmap* m : {&dense, &sparse}) {
    for (int k = 1; k <= 40; ++k) idmapset(*m, k * 7, k);
    for (int k = 1; k <= 40; ++k) EXPECT_EQ(idmapget(*m, k * 7), k);
    EXPECT_EQ(idmapget(*m, 8), 0);
    EXPECT_EQ(idmapget(*m, 0), 0);
    EXPECT_EQ(idmapget(*m, -5), 0);
    EXPECT_EQ(idmapget(*m, 1LL << 40), 0);
  }
  idmapset(sparse, 2147483647, 99);
  EXPECT_EQ(idmapget(sparse, 2147483647), 99);
  typeidmap none;
  idmapinit(none, 0, 0);
  EXPECT_EQ(idmapget(none, 1), 0);
}

}  // namespace
}  // namespace tvx

namespace tvx {
namespace {

TEST(Records, QRowsKeepTheirNonzeroFractionsInOrder) {
  typeindividuals individuals = newindividuals(3, 0, 3);
  const qentry row2[] = {{1, 0.5f}, {2, 0.0f}, {3, 0.5f}};
  const qentry row1[] = {{2, 1.0f}};
  storeqrow(individuals, 2, row2);
  storeqrow(individuals, 1, row1);
  EXPECT_EQ(qrow(individuals, 2).size(), 2u);
  EXPECT_EQ(qfraction(individuals, 2, 1), 0.5f);
  EXPECT_EQ(qfraction(individuals, 2, 2), 0.0f);
  EXPECT_EQ(qfraction(individuals, 2, 3), 0.5f);
  EXPECT_EQ(qfraction(individuals, 1, 2), 1.0f);
  EXPECT_TRUE(qrow(individuals, 3).empty());
}

}  // namespace
}  // namespace tvx

namespace tvx {
namespace {

// Enough rows to fill several blocks, including one row longer than a whole first block:
// every row keeps its values, and a span taken early stays valid while later rows arrive.
TEST(Records, QRowsStayInPlaceAcrossBlocks) {
  const std::int32_t nindiv = 20000;
  const std::int32_t npop = 6000;
  typeindividuals individuals = newindividuals(nindiv, 0, npop);
  auto rowof = [&](std::int32_t i) {
    std::vector<qentry> row;
    std::int32_t len = i == 3 ? 5000 : i % 7;
    for (std::int32_t k = 1; k <= len; ++k) row.push_back({k, static_cast<float>(i) + 0.25f * k});
    return row;
  };
  std::vector<qentry> first = rowof(1);
  storeqrow(individuals, 1, first);
  std::span<const qentry> early = qrow(individuals, 1);
  for (std::int32_t i = 2; i <= nindiv; ++i) storeqrow(individuals, i, rowof(i));
  EXPECT_GT(individuals.qmatrix.blocks.size(), 3u);
  EXPECT_EQ(early.data(), qrow(individuals, 1).data());
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    std::vector<qentry> want = rowof(i);
    std::span<const qentry> got = qrow(individuals, i);
    ASSERT_EQ(got.size(), want.size()) << "row " << i;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].pop, want[k].pop);
      EXPECT_EQ(got[k].frac, want[k].frac);
    }
  }
}

}  // namespace
}  // namespace tvx
