// Test helpers for the reports: tables of individuals, base populations and effect-trait
// codes filled directly, and a run of reports in a scratch directory with its run log.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/records.h"
#include "support/run.h"

namespace tvxtest {

// One individual as a test lists it.
struct indiv {
  int sire = 0;
  int dam = 0;
  int generation = 1;
  int genotyped = 0;
  float genomicbase = 0.0f;
  std::vector<tvx::qentry> q;  // nonzero fractions in base-population order
  std::vector<int> flags;      // presence flag per effect-trait code (missing ones are 0)
};

// The table of individuals 1..list.size() with npop base populations and nefftr codes.
tvx::typeindividuals makeindividuals(const std::vector<indiv>& list, int npop, int nefftr);

// npop base populations labelled as in default mode: the group code -k right-aligned in 12
// characters, then 13 blanks.
tvx::typebasepop makebasepop(int npop);

// Effect-trait codes with the given labels (blank-padded to 38 characters).
tvx::typeefftrait makeefftrait(const std::vector<std::string>& labels);

// The files a run of reports left: the run log and the report files, by name.
struct reportfiles {
  runresult run;
  std::map<std::string, std::string> files;
  const std::string& operator[](const std::string& name) { return files[name]; }
};

// Runs fn in a child process in a fresh scratch directory holding the files of existing,
// with the run log open; closes the run log and reads back every file of the directory.
reportfiles runreports(const std::function<void()>& fn,
                       const std::map<std::string, std::string>& existing = {});

}  // namespace tvxtest
