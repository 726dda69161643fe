// Benchmark of the readers of the pedigree, genotype and data files on a generated case.
//
// Usage: bench_readinputs CASEDIR [THREADS ...] [--runs N]   (default threads: 1 and all cores)
// CASEDIR holds a case that tvxgen wrote (tvx.inp with its pedigree, genotype and data files,
// e.g. build/bench-work/10m from bench_fullrun). The instruction file and the model are read
// once; then for each thread count the readers run N times (default 3) as a run calls them:
// the first pedigree step (reading and checking), the second (the table of individuals and
// the coding), the genotype file and the data file. Prints per step the median seconds and
// MB/s over the file's size, the whole parse rate, the peak resident memory of the process
// so far, the core count and the load average. Nothing is written into CASEDIR (the count
// lines of the pedigree step go to standard output).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "instruction/instruction.h"
#include "platform/infiles.h"
#include "platform/threadplan.h"
#include "platform/workteam.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Size of the file named in a file-name field, in MB.
double megabytes(const std::string& field) {
  struct stat st {};
  if (::stat(tvx::filenameof(field).c_str(), &st) != 0) return 0.0;
  return static_cast<double>(st.st_size) / 1.0e6;
}

// The line of /proc/self/status that starts with key, as text.
std::string statusline(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return line;
  return key + " ?";
}

std::string loadaverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tvx;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_readinputs CASEDIR [THREADS ...] [--runs N]\n");
    return 1;
  }
  std::vector<int> threadcounts;
  int runs = 3;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      threadcounts.push_back(std::max(1, std::atoi(argv[i])));
  }
  if (threadcounts.empty()) threadcounts = {1, readmachinecores().usable};
  if (::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }

  const instructions instr = readinstructions("tvx.inp");
  const float missingvalue = readmissingvalue(instr);
  const modelcodes model = readmodel(instr);
  const double pedmb = megabytes(instr.pedigreefile);
  const double genomb = megabytes(instr.genotypefile);
  const double datamb = megabytes(instr.datafile);

  std::printf("\nreaders on %s: pedigree %.1f MB, genotypes %.1f MB, data %.1f MB; %ld cores online\n", argv[1],
              pedmb, genomb, datamb, sysconf(_SC_NPROCESSORS_ONLN));
  for (int threads : threadcounts) {
    workteam team;
    startteam(team, threads);
    const chunking sizes;
    std::vector<double> first, second, geno, data;
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      pedigreescan scan = initialisebasepop(instr.pedigreefile, instr.yostra, team, sizes);
      first.push_back(seconds(start));
      start = std::chrono::steady_clock::now();
      pedigreetables tables = readpedigreefile(std::move(scan), model.efftrait.nefftr, team);
      second.push_back(seconds(start));
      start = std::chrono::steady_clock::now();
      readgenofile(instr.genotypefile, instr.plinkgenotypes, tables.idtocode, tables.individuals, team, sizes);
      geno.push_back(seconds(start));
      start = std::chrono::steady_clock::now();
      readdatafile(instr.datafile, model.columns, missingvalue, model.efftrait, tables.idtocode, tables.individuals,
                   team, sizes);
      data.push_back(seconds(start));
    }
    const double f = median(first), s = median(second), g = median(geno), d = median(data);
    std::printf("\n%d thread(s), median of %d runs, load average %s\n", threads, runs, loadaverage().c_str());
    std::printf("  pedigree, reading and checks   %7.3f s  %7.1f MB/s\n", f, pedmb / f);
    std::printf("  pedigree, table and coding     %7.3f s\n", s);
    std::printf("  pedigree step                  %7.3f s  %7.1f MB/s\n", f + s, pedmb / (f + s));
    std::printf("  genotype file                  %7.3f s  %7.1f MB/s\n", g, genomb / g);
    std::printf("  data file                      %7.3f s  %7.1f MB/s\n", d, datamb / d);
    std::printf("  parse (all three steps)        %7.3f s  %7.1f MB/s\n", f + s + g + d,
                (pedmb + genomb + datamb) / (f + s + g + d));
    std::printf("  %s\n", statusline("VmHWM").c_str());
  }
  return 0;
}
