// Test helpers for the pedigree analysis: a table of individuals filled from a list of
// parents, and the analysis steps run in this process with standard output and the run log
// captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "platform/channels.h"
#include "records/records.h"
#include "support/run.h"

namespace tvxtest {

// One pedigree record: sire and dam. A negative parent -k is an unknown parent of base
// population k; a positive one is taken as the parent code itself (an individual, or in
// yostra-style tables a code above the number of individuals).
using parents = std::pair<std::int32_t, std::int32_t>;

// The table of individuals that settable fills and the steps below run on.
inline tvx::typeindividuals individuals;

// Creates the table of individuals for the records, with npop base populations and nefftr
// effect-trait codes, and marks the genotyped codes.
inline void settable(const std::vector<parents>& records, std::int32_t npop,
                     const std::vector<std::int32_t>& genotyped = {}, std::int32_t nefftr = 0) {
  const std::int32_t nindiv = static_cast<std::int32_t>(records.size());
  individuals = tvx::newindividuals(nindiv, nefftr, npop);
  auto code = [&](std::int32_t p) { return p < 0 ? nindiv - p : p; };
  for (std::size_t i = 1; i <= records.size(); ++i) {
    individuals.sire[i] = code(records[i - 1].first);
    individuals.dam[i] = code(records[i - 1].second);
  }
  for (std::int32_t g : genotyped) individuals.genotyped[static_cast<std::size_t>(g)] = 1;
}

// A chain of n individuals: the first has two unknown parents, every further one the one
// before it as sire and an unknown dam.
inline std::vector<parents> chain(std::int32_t n) {
  std::vector<parents> records{{-1, -1}};
  for (std::int32_t i = 2; i <= n; ++i) records.push_back({i - 1, -1});
  return records;
}

// What the steps wrote: standard output and the run log.
struct stepoutput {
  std::string out;
  std::string log;
};

// Runs the whole pedigree analysis on the table (or only the generation numbers and the Q
// matrix) in this process on a team of the given threads and returns what it wrote. The
// steps must not stop the run.
inline stepoutput runanalysis(bool all = true, int threads = 1) {
  tvx::workteam team;
  tvx::startteam(team, threads);
  std::string dir = scratchdir("analysis");
  tvx::io::openoutput(tvx::io::unit_log, dir + "/Tessivondra.log", tvx::io::reclen_log, "run log");
  const std::int32_t nindiv = individuals.n;
  testing::internal::CaptureStdout();
  tvx::calcgenerationnumber(individuals, nindiv, team);
  tvx::makeqmatrix(individuals, nindiv, team);
  if (all) {
    tvx::calcgenomicreference(individuals, nindiv, individuals.nefftr);
    tvx::findgenomicbase(individuals, nindiv, team);
  }
  std::fflush(stdout);
  stepoutput result;
  result.out = testing::internal::GetCapturedStdout();
  tvx::io::closeunit(tvx::io::unit_log);
  result.log = readfile(dir + "/Tessivondra.log");
  return result;
}

// The line of pass p that updated count individuals, as it appears on standard output.
inline std::string passline(int p, int count) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "  At generation %12d ; %12d  animals updated\n", p, count);
  return buf;
}

// The own-ancestor report as it appears on standard output.
inline const std::string ownancestorreport =
    " Assigning generation number to individuals\n"
    " ERROR: An individual is its own ancestor\n"
    " Look for parents with a later date-of-birth than its progeny\n"
    " Set to missing in all records where these animals appear as a parent\n";

}  // namespace tvxtest
