// Benchmark of the auto-similarity report on a generated table of individuals.
//
// Usage: bench_autosimilarity [nindiv [npop [nonzeros [ngenotyped [nefftr [runs]]]]]]
// Defaults: 1,000,000 individuals, 100 base populations, 10 nonzero Q fractions per row,
// 100,000 genotyped (evenly spread), 2 effect-trait codes. Effect-trait code e is present
// for about 60%, 30%, 50%, 20%, 60%, ... of the individuals. The national shape is
//   bench_autosimilarity 10000000 200 13 500000 4
// The report file and the run log go to a new directory below /tmp. Runs
// computeautosimilarity runs times (default 3) and prints the fastest and the slowest time
// (other work on the machine only ever slows a run down) and the peak resident memory
// before and after.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "records/records.h"
#include "platform/textfmt.h"
#include "reports/reports.h"

namespace {

long peakmegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tvx;
  const std::int32_t nindiv = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::int32_t npop = argc > 2 ? std::atoi(argv[2]) : 100;
  const std::int32_t nonzeros = std::min(argc > 3 ? std::atoi(argv[3]) : 10, npop);
  const std::int32_t ngenotyped = argc > 4 ? std::atoi(argv[4]) : 100000;
  const std::int32_t nefftr = std::max(argc > 5 ? std::atoi(argv[5]) : 2, 0);
  const int runs = std::max(argc > 6 ? std::atoi(argv[6]) : 3, 1);
  const float presence[] = {0.6f, 0.3f, 0.5f, 0.2f};

  char dirtemplate[] = "/tmp/bench_autosim.XXXXXX";
  if (mkdtemp(dirtemplate) == nullptr || chdir(dirtemplate) != 0) {
    std::perror("bench_autosimilarity: scratch directory");
    return 2;
  }

  auto start = std::chrono::steady_clock::now();
  typeindividuals individuals = newindividuals(nindiv, nefftr, npop);
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<std::int32_t> pops(static_cast<std::size_t>(npop));
  std::vector<qentry> row;
  const std::int32_t genotypestep = ngenotyped > 0 ? std::max(nindiv / ngenotyped, 1) : nindiv + 1;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    for (std::int32_t k = 0; k < npop; ++k) pops[static_cast<std::size_t>(k)] = k + 1;
    for (std::int32_t k = 0; k < nonzeros; ++k) {
      std::uniform_int_distribution<std::int32_t> pick(k, npop - 1);
      std::swap(pops[static_cast<std::size_t>(k)], pops[static_cast<std::size_t>(pick(rng))]);
    }
    std::sort(pops.begin(), pops.begin() + nonzeros);
    row.clear();
    float total = 0.0f;
    for (std::int32_t k = 0; k < nonzeros; ++k) {
      float w = 0.05f + unit(rng);
      row.push_back({pops[static_cast<std::size_t>(k)], w});
      total += w;
    }
    for (qentry& e : row) e.frac /= total;
    storeqrow(individuals, i, row);
    const std::size_t ix = static_cast<std::size_t>(i);
    if (i % genotypestep == 0 && i / genotypestep <= ngenotyped) {
      individuals.genotyped[ix] = 1;
      individuals.genomicbase[ix] = 0.05f + 0.95f * unit(rng);
    }
    for (std::int32_t e = 1; e <= nefftr; ++e)
      individuals.effecttrait[etindex(individuals, i, e)] = unit(rng) < presence[(e - 1) % 4] ? 1 : 0;
  }
  typebasepop basepop;
  basepop.npop = npop;
  allocate1(basepop.label, npop, std::string(basepoplabelwidth, ' '));
  for (std::int32_t k = 1; k <= npop; ++k) basepop.label[k] = codedlabel(-k);
  typeefftrait efftrait;
  efftrait.nefftr = nefftr;
  efftrait.label.assign(1, std::string(38, ' '));
  for (std::int32_t e = 1; e <= nefftr; ++e)
    efftrait.label.push_back(fixtext("effect" + std::to_string((e + 1) / 2) + "_trait" +
                                         std::to_string(2 - e % 2), 38));
  double filltime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long peakbefore = peakmegabytes();

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    io::openoutput(io::unit_log, "Tessivondra.log", io::reclen_log, "run log");
    start = std::chrono::steady_clock::now();
    computeautosimilarity(individuals, nindiv, efftrait, basepop);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    io::closeunit(io::unit_log);
  }
  std::sort(times.begin(), times.end());
  long peakafter = peakmegabytes();

  std::printf(
      "individuals %d, base populations %d, nonzeros per row %d, genotyped %d, effect-trait codes "
      "%d\n",
      nindiv, npop, nonzeros, ngenotyped, nefftr);
  std::printf("fill %.2f s; computeautosimilarity %.3f s (fastest of %d runs; slowest %.3f s)\n",
              filltime, times.front(), runs, times.back());
  std::printf("peak memory: %ld MB after the fill, %ld MB after the report\n", peakbefore,
              peakafter);
  std::printf("outputs in %s\n", dirtemplate);
  return 0;
}
