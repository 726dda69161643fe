// Test helpers for the reports: tables of individuals, base populations and effect-trait
// codes filled directly, and a run of reports in a scratch directory with its run log.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/records.h"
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

// An individual known only by its parent codes.
inline indiv parents(int sire, int dam) {
  indiv x;
  x.sire = sire;
  x.dam = dam;
  return x;
}

// A genotyped individual of the given generation with genomic base contribution c and
// fraction q of base population 1 (parents are of no concern to the weighted reports).
inline indiv genotypedin1(int generation, float c, float q = 1.0f) {
  indiv x;
  x.generation = generation;
  x.genotyped = 1;
  x.genomicbase = c;
  x.q = {{1, q}};
  return x;
}

// The list a followed by the list b.
inline std::vector<indiv> operator+(std::vector<indiv> a, const std::vector<indiv>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The table of individuals 1..list.size() with npop base populations and nefftr codes, made
// as the run makes it and then filled from the list.
tvx::typeindividuals makeindividuals(const std::vector<indiv>& list, int npop, int nefftr);

// npop base populations labelled as in default mode: the group code -k right-aligned in 12
// characters, then 13 blanks.
tvx::typebasepop makebasepop(int npop);

// Effect-trait codes with the given labels (blank-padded to 38 characters).
tvx::typeefftrait makeefftrait(const std::vector<std::string>& labels);

// The files a run of reports left: the run log and the report files, by name.
struct reportfiles {
  stageresult run;
  std::map<std::string, std::string> files;
  const std::string& operator[](const std::string& name) { return files[name]; }
};

// Runs fn in this process, as main runs a step, in a fresh scratch directory holding the
// files of existing, with the run log open; closes the run log and reads back every file
// of the directory.
reportfiles runreports(const std::function<void()>& fn,
                       const std::map<std::string, std::string>& existing = {});

// Report table cells as the reports lay them out, for expected texts: a text left-aligned
// (blank-padded) or right-aligned in a cell of 25 characters, a blank cell, cells joined by
// sep (one blank in a table row), and a bar row of ncols cells.
std::string leftcell(const std::string& s);
std::string rightcell(const std::string& s);
inline const std::string blankcell(25, ' ');
std::string joincells(const std::vector<std::string>& cells, const char* sep);
std::string cellrow(const std::vector<std::string>& cells);
std::string barrow(int ncols);

// The rows of the report tables in text whose first cell, without its blanks, is first:
// each row as its cells of 25 characters with leading and trailing blanks removed.
std::vector<std::vector<std::string>> tablerows(const std::string& text, const std::string& first);

}  // namespace tvxtest
