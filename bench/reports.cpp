// Benchmark of the descriptive statistics, weighted generations and equivalent numbers
// reports on a generated pedigree: 1 million individuals, 100 base populations, Q rows of
// about 10 nonzero fractions, 2 effect-trait codes, 100,000 genotyped individuals.
// Prints the time of each report and the peak resident memory after it. The reports write
// their files into a temporary directory that is removed at the end.
//
// Usage: bench_reports [nindiv]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "records/records.h"
#include "platform/textfmt.h"
#include "reports/reports.h"

namespace {

using namespace tvx;

long peakkb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A table of individuals: founders with two unknown parents first, then offspring
// of earlier individuals (one parent unknown in one case of ten); generation numbers from the
// parents; Q rows of 10 random base populations with random fractions adding up to 1.
typeindividuals fill(std::int32_t nindiv, std::int32_t npop, std::int32_t nefftr, std::int32_t ngeno) {
  typeindividuals ind = newindividuals(nindiv, nefftr, npop);
  std::mt19937_64 rng(20261214);
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  std::uniform_real_distribution<float> frac(0.01f, 1.0f);
  const std::int32_t nfounders = nindiv / 25;
  std::vector<qentry> row;
  std::vector<std::int32_t> pops(static_cast<std::size_t>(npop));
  for (std::int32_t k = 0; k < npop; ++k) pops[static_cast<std::size_t>(k)] = k + 1;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    const std::size_t ii = static_cast<std::size_t>(i);
    if (i <= nfounders) {
      ind.sire[ii] = nindiv + static_cast<std::int32_t>(uniform(1, npop));
      ind.dam[ii] = nindiv + static_cast<std::int32_t>(uniform(1, npop));
      ind.generation[ii] = 1;
    } else {
      // Parents from the most recent 20% of the individuals coded so far.
      std::int64_t lo = std::max<std::int64_t>(1, i - 1 - (i - 1) / 5);
      ind.sire[ii] = static_cast<std::int32_t>(uniform(lo, i - 1));
      ind.dam[ii] = uniform(0, 9) == 0 ? nindiv + static_cast<std::int32_t>(uniform(1, npop))
                                         : static_cast<std::int32_t>(uniform(lo, i - 1));
      std::int32_t g = ind.generation[static_cast<std::size_t>(ind.sire[ii])];
      if (ind.dam[ii] <= nindiv) g = std::max(g, ind.generation[static_cast<std::size_t>(ind.dam[ii])]);
      ind.generation[ii] = g + 1;
    }
    std::int32_t nz = std::min<std::int32_t>(npop, static_cast<std::int32_t>(uniform(8, 12)));
    for (std::int32_t k = 0; k < nz; ++k)
      std::swap(pops[static_cast<std::size_t>(k)], pops[static_cast<std::size_t>(uniform(k, npop - 1))]);
    std::sort(pops.begin(), pops.begin() + nz);
    row.clear();
    float total = 0.0f;
    for (std::int32_t k = 0; k < nz; ++k) {
      row.push_back({pops[static_cast<std::size_t>(k)], frac(rng)});
      total += row.back().frac;
    }
    for (qentry& e : row) e.frac /= total;
    storeqrow(ind, i, row);
    for (std::int32_t c = 1; c <= nefftr; ++c)
      ind.effecttrait[etindex(ind, i, c)] = uniform(0, 9) < (c == 1 ? 6 : 3) ? 1 : 0;
  }
  // Every ngeno-th individual is genotyped; half of them carry a genomic base contribution.
  const std::int32_t step = std::max(1, nindiv / std::max(1, ngeno));
  for (std::int32_t i = step; i <= nindiv; i += step) {
    const std::size_t ii = static_cast<std::size_t>(i);
    ind.genotyped[ii] = 1;
    ind.genomicbase[ii] = uniform(0, 1) == 0 ? frac(rng) : 0.0f;
  }
  return ind;
}

template <class F>
void timed(const char* name, F&& report) {
  auto start = std::chrono::steady_clock::now();
  report();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-28s %8.3f s   peak RSS %8.1f MB\n", name, seconds, peakkb() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t nindiv = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::int32_t npop = 100, nefftr = 2, ngeno = nindiv / 10;

  auto start = std::chrono::steady_clock::now();
  typeindividuals individuals = fill(nindiv, npop, nefftr, ngeno);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::int64_t nentries = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) nentries += static_cast<std::int64_t>(qrow(individuals, i).size());
  std::printf("%d individuals, %d base populations, %lld Q entries, %d effect-trait codes, %d genotyped\n",
              nindiv, npop, static_cast<long long>(nentries), nefftr, ngeno);
  std::printf("%-28s %8.3f s   peak RSS %8.1f MB\n", "generated table", seconds, peakkb() / 1024.0);

  typebasepop basepop;
  basepop.npop = npop;
  allocate1(basepop.label, npop, std::string(basepoplabelwidth, ' '));
  for (std::int32_t k = 1; k <= npop; ++k) basepop.label[k] = codedlabel(-k);
  typeefftrait efftrait;
  efftrait.nefftr = nefftr;
  efftrait.label = {std::string(38, ' '), fixtext("animal_bw", 38), fixtext("animal_ww", 38)};

  char dirtemplate[] = "/tmp/tvxbench.XXXXXX";
  if (::mkdtemp(dirtemplate) == nullptr || ::chdir(dirtemplate) != 0) return 2;
  io::openoutput(io::unit_log, "Tessivondra.log", io::reclen_log, "run log");
  timed("computedescriptivestatistics", [&] { computedescriptivestatistics(individuals, nindiv, basepop); });
  timed("computeweightedgenerations", [&] { computeweightedgenerations(individuals, nindiv, basepop); });
  timed("computeequivalentnumbers", [&] { computeequivalentnumbers(individuals, nindiv, efftrait, basepop); });
  io::closeunit(io::unit_log);
  std::filesystem::remove_all(dirtemplate);
  return 0;
}
