// Benchmark of the two pedigree passes on a generated national-size pedigree.
//
// Usage: bench_readpedigree [records [window]]   (default 10,000,000 records, window 2,000,000)
// Writes a default-mode pedigree (parents before offspring, 300 base populations) to a
// temporary file, runs the first pass and the second (which sizes the maps and the table of
// individuals before it codes the records), and prints the time and throughput of each
// pass. The file is removed.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "records/records.h"
#include "input/input.h"
#include "platform/threadplan.h"
#include "platform/workteam.h"

namespace {

// A small deterministic generator (xorshift64).
std::uint64_t nextrandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

void append(std::string& out, std::int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// Writes nrec records: animal IDs from 1,000,001 upwards; a parent is one of the previous
// window animals (four times in five), as in a pedigree sorted by birth, or one of 300
// group codes. With window 0 a parent is any earlier animal (no locality at all).
std::int64_t writepedigree(const std::string& path, std::int64_t nrec, std::int64_t window) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::uint64_t state = 88172645463325252ull;
  std::string chunk;
  std::int64_t bytes = 0;
  for (std::int64_t i = 1; i <= nrec; ++i) {
    const std::int64_t animal = 1000000 + i;
    std::int64_t parent[2];
    for (std::int64_t& p : parent) {
      std::uint64_t r = nextrandom(state);
      const std::int64_t span = window > 0 && window < i - 1 ? window : i - 1;
      if (i > 1 && r % 5 != 0)
        p = 1000000 + i - 1 - static_cast<std::int64_t>((r >> 8) % static_cast<std::uint64_t>(span));
      else
        p = -1 - static_cast<std::int64_t>((r >> 8) % 300);
    }
    append(chunk, animal);
    chunk += ' ';
    append(chunk, parent[0]);
    chunk += ' ';
    append(chunk, parent[1]);
    chunk += '\n';
    if (chunk.size() > (1u << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      bytes += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  bytes += static_cast<std::int64_t>(chunk.size());
  std::fclose(f);
  return bytes;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tvx;
  const std::int64_t nrec = argc > 1 ? std::atoll(argv[1]) : 10000000;
  const std::int64_t window = argc > 2 ? std::atoll(argv[2]) : 2000000;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tvx_bench_ped_" + std::to_string(::getpid()) + ".txt")).string();
  const std::int64_t bytes = writepedigree(path, nrec, window);
  const double mb = static_cast<double>(bytes) / 1.0e6;
  std::printf("pedigree of %lld records (parents among the previous %lld), %.1f MB\n",
              static_cast<long long>(nrec), static_cast<long long>(window), mb);

  auto start = std::chrono::steady_clock::now();
  // The threads a run would have (OMP_NUM_THREADS sets them).
  const threadplan plan = planthreads(readthreadsettings(), readmachinecores());
  workteam team;
  startteam(team, plan.threads, plan.wait);
  pedigreescan scan = initialisebasepop(path, false, team);
  const double first = seconds(start);

  start = std::chrono::steady_clock::now();
  const pedigreetables tables = readpedigreefile(std::move(scan), 1, team);
  const double second = seconds(start);

  std::printf("first pass:  %6.3f s  %7.1f MB/s\n", first, mb / first);
  std::printf("second pass: %6.3f s  %7.1f MB/s (the maps and the table of individuals sized first)\n", second,
              mb / second);
  std::printf("individuals %d, base populations %d\n", tables.individuals.n, tables.basepop.npop);
  std::filesystem::remove(path);
  return 0;
}
