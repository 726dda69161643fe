#include "records/records.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/idmap.h"

namespace tvx {
namespace {

TEST(Records, InitialiseIndividualsSizesAndZeroesEveryComponent) {
  typefile pedfile;
  pedfile.nrec = 5;
  initialiseindividuals(pedfile, 3, 2);
  const typeindividuals& ind = individuals;
  EXPECT_EQ(ind.n, 5);
  EXPECT_EQ(ind.nefftr, 3);
  EXPECT_EQ(ind.npop, 2);
  ASSERT_EQ(ind.sire.size(), 6u);
  ASSERT_EQ(ind.effecttrait.size(), 18u);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(ped(ind, i, 1), 0);
    EXPECT_EQ(ped(ind, i, 2), 0);
    EXPECT_EQ(ind.generation[i], 0);
    EXPECT_EQ(ind.genotyped[i], 0);
    EXPECT_EQ(ind.genomicbase[i], 0.0f);
    EXPECT_EQ(ind.orig[i], 0);
    EXPECT_TRUE(qrow(ind, i).empty());
    EXPECT_EQ(qfraction(ind, i, 1), 0.0f);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(ind.effecttrait[etindex(ind, i, c)], 0);
  }
}

TEST(Records, EmptyCounts) {
  typefile pedfile;
  pedfile.nrec = 0;
  initialiseindividuals(pedfile, 0, 0);
  EXPECT_EQ(individuals.n, 0);
  EXPECT_TRUE(individuals.effecttrait.empty());
  pedfile.nrec = -3;
  initialiseindividuals(pedfile, -1, -1);
  EXPECT_EQ(individuals.n, 0);
  EXPECT_EQ(individuals.npop, 0);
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
  typefile pedfile;
  pedfile.nrec = 3;
  initialiseindividuals(pedfile, 0, 3);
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
  typefile pedfile;
  pedfile.nrec = 20000;
  const std::int32_t npop = 6000;
  initialiseindividuals(pedfile, 0, npop);
  auto rowof = [&](std::int32_t i) {
    std::vector<qentry> row;
    std::int32_t len = i == 3 ? 5000 : i % 7;
    for (std::int32_t k = 1; k <= len; ++k) row.push_back({k, static_cast<float>(i) + 0.25f * k});
    return row;
  };
  std::vector<qentry> first = rowof(1);
  storeqrow(individuals, 1, first);
  std::span<const qentry> early = qrow(individuals, 1);
  for (std::int32_t i = 2; i <= pedfile.nrec; ++i) storeqrow(individuals, i, rowof(i));
  EXPECT_GT(individuals.qmatrix.blocks.size(), 3u);
  EXPECT_EQ(early.data(), qrow(individuals, 1).data());
  for (std::int32_t i = 1; i <= pedfile.nrec; ++i) {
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
