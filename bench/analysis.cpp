// Benchmark of the pedigree analysis on a generated national-size pedigree.
//
// Usage: bench_analysis [nindiv [npop [ncohort]]]   (defaults 1000000 100 25)
//
// The pedigree is made in memory: ncohort birth cohorts of equal size, in cohort order, so
// parents precede their offspring. Each cohort is split into regions (npop / ncohort of
// them); a known parent comes from one of the five cohorts before, mostly from the same
// region (overlapping generations); an unknown parent belongs to the base population of its
// offspring's cohort and region. Unknown parents are common in the first cohorts and rare
// later, which gives Q rows of about ten nonzero fractions. About one in ten of the younger animals is genotyped.
// Every step runs once; for each the wall time, the peak resident memory during the step
// and the resident memory it leaves are printed. The steps' own lines go to standard
// output first, the run log to /dev/null.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <unistd.h>

#include "analysis/analysis.h"
#include "platform/channels.h"
#include "platform/threadplan.h"
#include "platform/workteam.h"
#include "records/records.h"

namespace {

// Peak resident memory of the process in MB since the last reset.
double peakmb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Current resident memory in MB.
double residentmb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Lets the next peakmb() measure from the current resident memory (Linux).
void resetpeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

tvx::typeindividuals makepedigree(std::int32_t nindiv, std::int32_t npop, std::int32_t ncohort) {
  const std::int32_t nefftr = 2;
  tvx::typeindividuals individuals = tvx::newindividuals(nindiv, nefftr, npop);
  const std::int32_t nregion = std::max(1, npop / ncohort);
  const std::int32_t cohortsize = nindiv / ncohort;
  std::mt19937_64 rng(12345);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto below = [&](std::int64_t n) { return static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(n)); };
  auto cohortof = [&](std::int32_t i) { return std::min((i - 1) / cohortsize, ncohort - 1); };
  auto startof = [&](std::int32_t c) { return c * cohortsize + 1; };
  auto sizeof_ = [&](std::int32_t c) { return c == ncohort - 1 ? nindiv - c * cohortsize : cohortsize; };
  // Position j in a cohort: region j % nregion, male when (j / nregion) is even.
  auto pickparent = [&](std::int32_t c, std::int32_t region, bool male) {
    std::int32_t back = 1 + std::min(below(100) < 55 ? 0 : below(5), c - 1);
    std::int32_t pc = c - back;
    if (below(1000) < 2) region = below(nregion);  // a parent from another region
    std::int32_t slots = sizeof_(pc) / (2 * nregion);
    std::int32_t j = region + nregion * (2 * below(std::max(slots, 1)) + (male ? 0 : 1));
    return startof(pc) + std::min(j, sizeof_(pc) - 1);
  };
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    std::int32_t c = cohortof(i);
    std::int32_t j = i - startof(c);
    std::int32_t region = j % nregion;
    std::int32_t group = std::min(npop, c * nregion + region + 1);
    // Unknown parents are common in the first cohorts and rare later.
    double early = 0.6 * std::pow(0.5, c);
    bool sireknown = c > 0 && !chance(0.01 + early);
    bool damknown = c > 0 && !chance(0.02 + early);
    individuals.sire[i] = sireknown ? pickparent(c, region, true) : nindiv + group;
    individuals.dam[i] = damknown ? pickparent(c, region, false) : nindiv + group;
    individuals.genotyped[i] = chance(c >= ncohort - 6 ? 0.10 : 0.01) ? 1 : 0;
    for (std::int32_t e = 1; e <= nefftr; ++e)
      individuals.effecttrait[tvx::etindex(individuals, i, e)] = chance(0.5) ? 1 : 0;
  }
  return individuals;
}

struct stepfigures {
  const char* name;
  double seconds;  // wall time
  double user;     // processor time in the program
  double system;   // processor time in the kernel (mostly first touch of fresh memory)
  double peak;
  double after;
};

// Processor time used so far, in seconds: user and system.
std::pair<double, double> cputime() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {sec(u.ru_utime), sec(u.ru_stime)};
}

stepfigures timestep(const char* name, const std::function<void()>& step) {
  std::fflush(stdout);
  resetpeak();
  auto c0 = cputime();
  auto t0 = std::chrono::steady_clock::now();
  step();
  auto t1 = std::chrono::steady_clock::now();
  auto c1 = cputime();
  std::fflush(stdout);
  return {name,           std::chrono::duration<double>(t1 - t0).count(),
          c1.first - c0.first, c1.second - c0.second,
          peakmb(),       residentmb()};
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t nindiv = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::int32_t npop = argc > 2 ? std::atoi(argv[2]) : 100;
  std::int32_t ncohort = argc > 3 ? std::atoi(argv[3]) : 25;
  if (nindiv < ncohort || npop < 1 || ncohort < 2) {
    std::fprintf(stderr, "usage: bench_analysis [nindiv [npop [ncohort]]]\n");
    return 2;
  }
  tvx::io::openoutput(tvx::io::unit_log, "/dev/null", tvx::io::reclen_log, "run log");

  auto t0 = std::chrono::steady_clock::now();
  tvx::typeindividuals individuals = makepedigree(nindiv, npop, ncohort);
  double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double base = residentmb();

  // The threads a run would have (OMP_NUM_THREADS sets them).
  const tvx::threadplan plan = tvx::planthreads(tvx::readthreadsettings(), tvx::readmachinecores());
  tvx::workteam team;
  tvx::startteam(team, plan.threads, plan.wait);
  stepfigures steps[] = {
      timestep("calcgenerationnumber", [&] { tvx::calcgenerationnumber(individuals, nindiv, team); }),
      timestep("makeqmatrix", [&] { tvx::makeqmatrix(individuals, nindiv, team); }),
      timestep("calcgenomicreference", [&] { tvx::calcgenomicreference(individuals, nindiv, individuals.nefftr); }),
      timestep("findgenomicbase", [&] { tvx::findgenomicbase(individuals, nindiv, team); }),
  };

  std::int64_t entries = 0, maxrow = 0, genotyped = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    const std::int64_t len = static_cast<std::int64_t>(tvx::qrow(individuals, i).size());
    entries += len;
    maxrow = std::max(maxrow, len);
    genotyped += individuals.genotyped[i];
  }
  std::int32_t maxgen = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) maxgen = std::max(maxgen, individuals.generation[i]);

  std::printf("\nPedigree: %d individuals, %d base populations, %d cohorts, %d generations, %lld genotyped"
              " (made in %.2f s)\n",
              nindiv, npop, ncohort, maxgen, static_cast<long long>(genotyped), made);
  std::printf("Q matrix: %lld nonzero fractions, %.2f per row on average, %lld at most, %u blocks\n",
              static_cast<long long>(entries), static_cast<double>(entries) / nindiv,
              static_cast<long long>(maxrow), individuals.qmatrix.blocks->count.load());
  std::printf("Resident memory before the steps: %.0f MB\n", base);
  std::printf("%-22s %9s %9s %9s %9s %9s\n", "step", "wall s", "user s", "system s", "peak MB", "after MB");
  for (const stepfigures& s : steps)
    std::printf("%-22s %9.3f %9.3f %9.3f %9.0f %9.0f\n", s.name, s.seconds, s.user, s.system, s.peak, s.after);
  tvx::io::closeunit(tvx::io::unit_log);
  return 0;
}
