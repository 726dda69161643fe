// Genomic base contribution: findgenomicbase.
//
// The share of a genotyped individual's genes that reaches the base populations along lines
// of descent without a genotyped ancestor that received a contribution. Per individual,
// v = the share that passes through it: 1.0 for generation 1; 0.5 x (v(sire) + v(dam)) below,
// an unknown parent counting 1.0. A genotyped individual with v above 0.0 receives v as its
// contribution and passes on 0.0. All shares are 32-bit reals.
//
// The individuals are visited generation by generation (each generation in internal-code
// order, from buckets made once), so every parent's share is final when its offspring reads
// it. An individual's share depends only on its parents' shares, so the individuals of one
// generation are shared out among the team's workers; the count of contributions is a sum of
// integers, the same in any order. One line per generation goes to standard output, the
// number of individuals that received a contribution to the run log.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "analysis/analysis.h"
#include "analysis/pedigree.h"
#include "platform/channels.h"
#include "platform/prefetch.h"
#include "platform/stops.h"

namespace tvx {

namespace {

constexpr std::size_t lookahead = 32;  // individuals between a prefetch and its use
constexpr std::size_t perthread = std::size_t{1} << 13;  // individuals worth a thread of their own

void generationline(std::int32_t generation, std::int32_t count) {
  io::writefreespaced(io::unit_screen, {"Generation ", generation, ": ", count, " individuals"});
}

}  // namespace

// Reads sire, dam, generation and genotyped of individuals 1..nindiv and writes genomicbase
// of the genotyped individuals that receive a contribution (all others keep theirs). Writes
// one line per generation to standard output, from generation 1 up to the last generation
// before the first empty one, and the count line to the run log, which must be open. Memory
// that cannot be had is the memory failure, before any line is written.
void findgenomicbase(typeindividuals& individuals, std::int32_t nindiv, workteam& team) {
  const std::size_t nshares = static_cast<std::size_t>(individuals.n > 0 ? individuals.n : 0) + 1;
  std::unique_ptr<float[]> sharestore;  // per individual the share that passes through it
  try {
    sharestore.reset(new float[nshares]);
  } catch (const std::bad_alloc&) {
    outofmemory("the genomic base walk");
  }
  float* share = sharestore.get();
  // Every share starts at 1.0: the share of generation 1, and what an individual that no
  // generation reached passes on.
  foreachpiece(team, nshares, perthread, [&](std::size_t b, std::size_t e) { std::fill(share + b, share + e, 1.0f); });
  const generationorder order = bygeneration(individuals, nindiv, team);
  const std::int32_t* sire = individuals.sire.data();
  const std::int32_t* dam = individuals.dam.data();
  const std::uint8_t* genotyped = individuals.genotyped.data();
  float* genomicbase = individuals.genomicbase.data();

  // The share a parent passes on: its own, or 1.0 for an unknown parent. Addition does not
  // depend on the order of its terms, so 0.5 x (1.0 + v) and 0.5 x (v + 1.0) are the same.
  auto passedon = [&](std::int32_t code) { return isunknownparent(code, nindiv) ? 1.0f : share[code]; };

  // The share of individual i is set; a genotyped individual with a share takes it. Returns
  // 1 when it took it.
  auto genotypedrule = [&](std::int32_t i) -> std::int32_t {
    if (genotyped[i] == 1 && share[i] > 0.0f) {
      genomicbase[i] = share[i];
      share[i] = 0.0f;
      return 1;
    }
    return 0;
  };

  // The count of contributions is a sum of integers: each piece adds its own to it.
  std::atomic<std::int32_t> ngenomicbase{0};
  std::span<const std::int32_t> codes = generationcodes(order, 1);
  const std::int32_t* list = codes.data();
  const std::size_t nfirst = codes.size();
  foreachpiece(team, nfirst, perthread, [&](std::size_t b, std::size_t e) {
    std::int32_t n = 0;
    for (std::size_t k = b; k < e; ++k) n += genotypedrule(list[k]);
    ngenomicbase.fetch_add(n, std::memory_order_relaxed);
  });
  generationline(1, static_cast<std::int32_t>(codes.size()));

  for (std::int32_t g = 2;; ++g) {
    codes = generationcodes(order, g);
    if (codes.empty()) break;
    list = codes.data();
    const std::size_t count = codes.size();
    foreachpiece(team, count, perthread, [&](std::size_t b, std::size_t e) {
      std::int32_t n = 0;
      for (std::size_t k = b; k < e; ++k) {
        if (k + lookahead < count) {  // the parents' shares lie anywhere in memory
          std::int32_t ahead = list[k + lookahead];
          if (!isunknownparent(sire[ahead], nindiv)) prefetch(&share[sire[ahead]]);
          if (!isunknownparent(dam[ahead], nindiv)) prefetch(&share[dam[ahead]]);
        }
        std::int32_t i = list[k];
        share[i] = 0.5f * (passedon(sire[i]) + passedon(dam[i]));
        n += genotypedrule(i);
      }
      ngenomicbase.fetch_add(n, std::memory_order_relaxed);
    });
    generationline(g, static_cast<std::int32_t>(codes.size()));
  }

  io::writefreespaced(io::unit_log,
                      {" Number of genotyped individuals providing (some) genomic information to base populations is: ",
                       ngenomicbase.load()});
}

}  // namespace tvx
