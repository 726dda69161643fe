// The table of individuals (its places per individual and code, its Q rows) and the map of IDs.
#include "records/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/stops.h"
#include "records/idmap.h"
#include "support/run.h"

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
// every row keeps its values, and a view taken early stays valid while later rows arrive.
TEST(Records, QRowsStayInPlaceAcrossBlocks) {
  const std::int32_t nindiv = 40000;
  const std::int32_t npop = 30000;
  typeindividuals individuals = newindividuals(nindiv, 0, npop);
  auto rowof = [&](std::int32_t i) {
    std::vector<qentry> row;
    std::int32_t len = i == 3 ? 25000 : i % 7;
    for (std::int32_t k = 1; k <= len; ++k) row.push_back({k, static_cast<float>(i) + 0.25f * k});
    return row;
  };
  std::vector<qentry> first = rowof(1);
  storeqrow(individuals, 1, first);
  const qrowview early = qrow(individuals, 1);
  for (std::int32_t i = 2; i <= nindiv; ++i) storeqrow(individuals, i, rowof(i));
  EXPECT_GT(individuals.qmatrix.blocks->count.load(), 3u);
  EXPECT_EQ(early.data(), qrow(individuals, 1).data());
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    std::vector<qentry> want = rowof(i);
    const qrowview got = qrow(individuals, i);
    ASSERT_EQ(got.size(), want.size()) << "row " << i;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].pop, want[k].pop);
      EXPECT_EQ(got[k].frac, want[k].frac);
    }
  }
}

// Writers that store rows side by side (as the threads of the Q matrix do) share the blocks:
// the matrix takes the blocks one writer would take, give or take one, and every row reads
// back as stored.
TEST(Records, WritersSideBySideShareTheBlocks) {
  const std::int32_t nindiv = 200000;
  auto rowof = [](std::int32_t i, std::vector<std::uint16_t>& pops, std::vector<float>& fracs) {
    pops.clear();
    fracs.clear();
    for (std::int32_t k = 1; k <= 1 + i % 9; ++k) {
      pops.push_back(static_cast<std::uint16_t>(k));
      fracs.push_back(static_cast<float>(i) + 0.5f * static_cast<float>(k));
    }
  };
  std::vector<std::uint16_t> pops;
  std::vector<float> fracs;
  typeindividuals alone = newindividuals(nindiv, 0, 12);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    rowof(i, pops, fracs);
    putqrow(alone, alone.qmatrix.tail, i, pops.data(), fracs.data(), pops.size());
  }
  typeindividuals shared = newindividuals(nindiv, 0, 12);
  std::vector<qrowwriter> writers(8);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    rowof(i, pops, fracs);
    putqrow(shared, writers[static_cast<std::size_t>(i % 8)], i, pops.data(), fracs.data(), pops.size());
  }
  EXPECT_LE(shared.qmatrix.blocks->count.load(), alone.qmatrix.blocks->count.load() + 1);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    rowof(i, pops, fracs);
    const qrowview got = qrow(shared, i);
    ASSERT_EQ(got.size(), pops.size()) << "row " << i;
    for (std::size_t k = 0; k < pops.size(); ++k) ASSERT_EQ(got[k].frac, fracs[k]) << "row " << i;
  }
}

// Base populations are stored in 16 bits below 65,536 base populations and in 32 bits from
// there on; a row of 65,535 entries or more keeps its length beside its entries. Rows of
// every such kind read back entry for entry, through the entries, the typed spans and the
// range loop.
TEST(Records, QRowsOfEveryWidthAndLength) {
  struct widthcase {
    std::int32_t npop;
    bool wide;
    std::vector<std::int32_t> lengths;  // of rows 1, 2, ...
  };
  const widthcase cases[] = {
      {65535, false, {1, 65535, 2, 65534, 3}},
      {65536, true, {65536, 1, 65535, 0, 7}},
      {70000, true, {70000, 65534, 1}},
  };
  for (const widthcase& c : cases) {
    SCOPED_TRACE("npop " + std::to_string(c.npop));
    const std::int32_t n = static_cast<std::int32_t>(c.lengths.size());
    typeindividuals individuals = newindividuals(n, 0, c.npop);
    EXPECT_EQ(individuals.qmatrix.wide, c.wide);
    // Row i holds the last lengths[i] base populations, each with a fraction of its own.
    auto rowof = [&](std::int32_t i) {
      std::vector<qentry> row;
      const std::int32_t len = c.lengths[static_cast<std::size_t>(i - 1)];
      for (std::int32_t pop = c.npop - len + 1; pop <= c.npop; ++pop)
        row.push_back({pop, static_cast<float>(pop) / 128.0f + static_cast<float>(i)});
      return row;
    };
    for (std::int32_t i = 1; i <= n; ++i) storeqrow(individuals, i, rowof(i));
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::vector<qentry> want = rowof(i);
      const qrowview got = qrow(individuals, i);
      ASSERT_EQ(got.size(), want.size()) << "row " << i;
      std::vector<qentry> looped(got.begin(), got.end());
      ASSERT_EQ(looped.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        const std::int32_t typed = c.wide ? static_cast<std::int32_t>(got.popspan<std::uint32_t>()[k])
                                          : static_cast<std::int32_t>(got.popspan<std::uint16_t>()[k]);
        ASSERT_EQ(typed, want[k].pop) << "row " << i << " entry " << k;
        ASSERT_EQ(got.pop(k), want[k].pop);
        ASSERT_EQ(got.fracs()[k], want[k].frac);
        ASSERT_EQ(looped[k].pop, want[k].pop);
        ASSERT_EQ(looped[k].frac, want[k].frac);
      }
    }
  }
}

// A population that 16 bits cannot hold in a narrow matrix is a broken invariant.
TEST(Records, NarrowQRowRejectsAPopulationBeyondSixteenBits) {
  typeindividuals individuals = newindividuals(1, 0, 3);
  const qentry row[] = {{65536, 1.0f}};
  tvxtest::stageresult r = tvxtest::runinprocess([&] { storeqrow(individuals, 1, row); });
  EXPECT_EQ(r.status, exit_failure);
  EXPECT_EQ(r.err, "Tessivondra: internal error: Q row entry of base population 65536 beyond the stored width\n");
}

}  // namespace
}  // namespace tvx
