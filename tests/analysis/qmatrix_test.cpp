// Q rows: complete rows when parents stand after their offspring, and bit-identical values
// to the dense computation on a random pedigree, built on one thread and on several.
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/pedtable.h"

namespace tvxtest {
namespace {

using tvx::qrow;
using tvx::qfraction;

// Yostra order: individual 1's sire is 4, whose sire is 3; 2's sire is 1. Base populations
// are the codes 5 and 6. Genotyped 2 and 4.
TEST(QMatrix, ParentsAfterOffspringGiveCompleteRows) {
  settable({{4, -2}, {1, 3}, {-1, -1}, {3, -2}}, 2, {2, 4});
  stepoutput r = runanalysis();
  const std::vector<std::vector<float>> q{{.25f, .75f}, {.625f, .375f}, {1, 0}, {.5f, .5f}};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE("individual " + std::to_string(i));
    float sum = 0;
    for (const tvx::qentry& e : qrow(individuals, i)) sum += e.frac;
    EXPECT_EQ(sum, 1.0f);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(qfraction(individuals, i, k), q[i - 1][k - 1]);
  }
  // The genomic base walk reads the parents' final shares as well.
  EXPECT_EQ(individuals.genomicbase[4], 1.0f);
  EXPECT_EQ(individuals.genomicbase[2], 0.75f);
  EXPECT_EQ(individuals.genomicbase[1], 0.0f);
  EXPECT_NE(r.log.find("is:            2\n"), std::string::npos);
}

// The rows computed densely, visiting the individuals in code order (parents come first):
// the sire's half replaces the row, the dam's half is added.
std::vector<float> denserows(std::int32_t nindiv, std::int32_t npop) {
  std::vector<float> q(static_cast<std::size_t>(nindiv + 1) * npop, 0.0f);
  auto row = [&](std::int32_t i) { return q.data() + static_cast<std::size_t>(i) * npop; };
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    float* r = row(i);
    std::int32_t s = individuals.sire[i], d = individuals.dam[i];
    if (s > nindiv)
      r[s - nindiv - 1] = 0.5f;
    else
      for (std::int32_t k = 0; k < npop; ++k) r[k] = 0.5f * row(s)[k];
    if (d > nindiv)
      r[d - nindiv - 1] = r[d - nindiv - 1] + 0.5f;
    else
      for (std::int32_t k = 0; k < npop; ++k) r[k] = r[k] + 0.5f * row(d)[k];
  }
  return q;
}

// Random matings over many generations, with a long line of repeated backcrosses in
// between whose founder share halves down past the smallest 32-bit real to 0.0. The same
// pedigree with its codes shuffled, so that parents stand after their offspring, gives
// every individual the same row, on one thread (rows in code order when parents come first)
// and on three (rows generation by generation).
TEST(QMatrix, SparseRowsEqualTheDenseRows) {
  const std::int32_t npop = 37;
  std::mt19937 rng(20240611);
  std::vector<parents> records;
  auto pick = [&](std::int32_t upto) { return static_cast<std::int32_t>(rng() % upto) + 1; };
  auto parent = [&](std::int32_t self, int knownpercent) {
    if (self > 1 && static_cast<int>(rng() % 100) < knownpercent) return pick(self - 1);
    return -pick(npop);
  };
  std::int32_t lineend = 0;
  for (std::int32_t i = 1; i <= 4000; ++i) {
    if (i >= 1000 && i < 1160) {  // the backcross line
      records.push_back(i == 1000 ? parents{-2, -2} : parents{lineend, -1});
      lineend = i;
      continue;
    }
    records.push_back({parent(i, 85), parent(i, 75)});
  }
  const std::int32_t nindiv = static_cast<std::int32_t>(records.size());
  settable(records, npop);
  std::vector<float> dense = denserows(nindiv, npop);
  EXPECT_EQ(dense[static_cast<std::size_t>(1159) * npop + 1], 0.0f);  // the founder share is gone
  EXPECT_NE(dense[static_cast<std::size_t>(1140) * npop + 1], 0.0f);

  std::vector<std::int32_t> newcode(static_cast<std::size_t>(nindiv) + 1);
  std::iota(newcode.begin(), newcode.end(), 0);
  std::vector<parents> shuffled(records.size());
  std::shuffle(newcode.begin() + 1, newcode.end(), rng);
  auto renamed = [&](std::int32_t p) { return p < 0 ? p : newcode[p]; };
  for (std::int32_t i = 1; i <= nindiv; ++i)
    shuffled[newcode[i] - 1] = {renamed(records[i - 1].first), renamed(records[i - 1].second)};

  for (auto [shuffle, threads] : {std::pair{false, 1}, {true, 1}, {false, 3}, {true, 3}}) {
    SCOPED_TRACE((shuffle ? "shuffled codes, " : "parents first, ") + std::to_string(threads) + " threads");
    settable(shuffle ? shuffled : records, npop);
    runanalysis(false, threads);
    for (std::int32_t i = 1; i <= nindiv; ++i) {
      std::vector<tvx::qentry> want;
      for (std::int32_t k = 1; k <= npop; ++k) {
        float f = dense[static_cast<std::size_t>(i) * npop + k - 1];
        if (f != 0.0f) want.push_back({k, f});
      }
      const tvx::qrowview got = qrow(individuals, shuffle ? newcode[i] : i);
      ASSERT_EQ(got.size(), want.size()) << "individual " << i;
      for (std::size_t e = 0; e < want.size(); ++e) {
        ASSERT_EQ(got[e].pop, want[e].pop) << "individual " << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[e].frac), std::bit_cast<std::uint32_t>(want[e].frac))
            << "individual " << i << ", base population " << want[e].pop;
      }
    }
  }
}

}  // namespace
}  // namespace tvxtest
