// Benchmark of the auto-similarity report on a generated table of individuals.
//
// Usage: bench_autosimilarity [nindiv [npop [nonzeros [ngenotyped [nefftr [runs [threads]]]]]]]
// Defaults: 1,000,000 individuals, 100 base populations, 10 nonzero Q fractions per row,
// 100,000 genotyped (evenly spread), 2 effect-trait codes. Effect-trait code e is present
// for about 60%, 30%, 50%, 20%, 60%, ... of the individuals. The national shape is
//   bench_autosimilarity 10000000 200 13 500000 4
// The report file and the run log go to a new directory below /tmp. Runs the auto-similarity
// step of a run runs times (default 3) on a team of each number of threads of the
// comma-separated list threads (default: 1 and every processor the process may use; the sums
// of the equivalent numbers are made in the same walk, as in a run) and prints,
// per number of threads, the fastest and the slowest time (other work on the machine only
// ever slows a run down); then the peak resident memory before and after, the number of
// processors and the load average. The report files of the first and the last number of
// threads are compared byte for byte (exit status 1 when they differ).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "records/records.h"
#include "platform/textfmt.h"
#include "platform/threadplan.h"
#include "platform/workteam.h"
#include "reports/reports.h"

namespace {

long peakmegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// The numbers of threads of a comma-separated list.
std::vector<int> threadlist(const std::string& text) {
  std::vector<int> counts;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (std::atoi(item.c_str()) > 0) counts.push_back(std::atoi(item.c_str()));
  return counts;
}

// The whole text of a file.
std::string filetext(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Processor seconds (user and system) of the whole process so far.
double cpuseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The load average of the last minute, as the system gives it.
double loadaverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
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
  const int allthreads = tvx::readmachinecores().usable;
  std::vector<int> threads = threadlist(argc > 7 ? argv[7] : "1," + std::to_string(allthreads));
  if (threads.empty()) threads.push_back(1);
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

  long peakafter = 0;
  std::printf(
      "individuals %d, base populations %d, nonzeros per row %d, genotyped %d, effect-trait codes "
      "%d\n",
      nindiv, npop, nonzeros, ngenotyped, nefftr);
  std::printf("fill %.2f s; %d processors, load average %.2f\n", filltime, allthreads, loadaverage());
  std::string firstreport;
  bool same = true;
  for (std::size_t k = 0; k < threads.size(); ++k) {
    workteam team;
    startteam(team, threads[k]);
    std::vector<double> times, cpu;
    for (int run = 0; run < runs; ++run) {
      io::openoutput(io::unit_log, "Tessivondra.log", io::reclen_log, "run log");
      start = std::chrono::steady_clock::now();
      const double cpustart = cpuseconds();
      equivalentsumsahead ahead;
      computeautosimilarity(individuals, nindiv, efftrait, basepop, ahead, team);
      cpu.push_back(cpuseconds() - cpustart);
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      io::closeunit(io::unit_log);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("threads %2d: computeautosimilarity %.3f s (fastest of %d runs; slowest %.3f s), processor "
                "%.3f s (least), load average %.2f\n",
                threads[k], times.front(), runs, times.back(), cpu.front(), loadaverage());
    const std::string report = filetext("TVX_AutoSimilarity.log") + filetext("Tessivondra.log");
    if (k == 0) firstreport = report;
    same = same && report == firstreport;
  }
  peakafter = peakmegabytes();
  std::printf("peak memory: %ld MB after the fill, %ld MB after the report\n", peakbefore,
              peakafter);
  std::printf("report files %s for every number of threads; outputs in %s\n",
              same ? "identical" : "DIFFERENT", dirtemplate);
  if (!same) return 1;
  return 0;
}
