// The two parts of the equivalent numbers report (equivalentnumbers.cpp): its sums and the
// writing of them. The run makes the sums in the walk of the auto-similarity, which is split
// by base populations (autosimilarity.cpp), and writes them at the report's own step;
// computeequivalentnumbers (reports.h) does both in turn.
//
// Analyses are numbered in report order: 0 the genotype analysis, 1..nefftr the phenotype
// analyses of effect-trait codes 1..nefftr, nefftr+1..2 nefftr their genotype-and-phenotype
// analyses. Individual i adds to base population p the 32-bit term (w * q(p)) * f, with w
// its weight in the analysis and f = 0.5^(generation - 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/records.h"

namespace tvx {

// The equivalent numbers of every analysis and base population over individuals
// 1..nindiv, each summed in 64-bit in internal-code order and rounded to 32-bit: element
// a * npop + p - 1 for analysis a and base population p. Reads generation, genotyped,
// effecttrait, genomicbase and the Q rows. A Q-row entry outside 1..npop, or a presence
// flag other than 0 or 1, is an internal error.
std::vector<float> sumequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                                        std::int32_t nefftr, std::int32_t npop);

// The sums of base populations lo..hi while individuals are added in internal-code order: a
// part of what sumequivalentnumbers makes, for a walk that sums only those base populations.
struct equivalentpart {
  std::int32_t npop = 0;
  std::int32_t nefftr = 0;
  std::int32_t lo = 1;                // base populations lo..hi
  std::int32_t hi = 0;
  std::vector<double> genotype;       // base population p at p - lo
  std::vector<double> flagged;        // p at (p - lo) * 2 nefftr: the phenotype sums of codes
                                      // 1..nefftr, then the genotype-and-phenotype sums
  std::vector<std::uint64_t> mask;    // 2 nefftr: the presence masks of the individual added
  std::vector<float> factors;         // the generation factors of generations 0..160
};

// Makes part ready for base populations lo..hi of npop (1 <= lo, hi <= npop) and nefftr
// effect-trait codes, every sum 0.0. A failed allocation throws std::bad_alloc.
void startequivalentpart(equivalentpart& part, std::int32_t npop, std::int32_t nefftr, std::int32_t lo,
                         std::int32_t hi);

// Adds to part the terms of individual i's Q-row entries begin..end-1 (begin < end), whose
// base populations lie in part.lo..part.hi. Reads its generation, genomic base
// contribution, genotyped and presence flags. An entry outside lo..hi (base populations
// 1..npop in the message) is an internal error, and so is a presence flag other than 0 or 1,
// unless flagschecked: the caller checks the flags and drops the sums after such a flag.
void addequivalentterms(equivalentpart& part, const typeindividuals& individuals, std::int64_t i,
                        const qrowview& row, std::size_t begin, std::size_t end, bool flagschecked = false);

// Splits part (base populations lo..hi, lo < middle <= hi) at middle: upper is made ready for
// middle..hi with the sums part holds of them, and part keeps lo..middle-1. A failed
// allocation throws std::bad_alloc and leaves part as it was.
void splitequivalentpart(equivalentpart& part, equivalentpart& upper, std::int32_t middle);

// Rounds the sums of part into sums, laid out as sumequivalentnumbers returns them for
// part.npop base populations and part.nefftr codes (sums has that size).
void putequivalentpart(const equivalentpart& part, std::vector<float>& sums);

// Writes the report file "TVX_EquivalentNrBaseIndiv" and Table 2 on the run log from the sums
// of sumequivalentnumbers for these effect-trait codes and base populations. Sums of another
// size are an internal error; a failed write is an input/output failure.
void writeequivalentnumbers(const std::vector<float>& sums, const typeefftrait& efftrait,
                            const typebasepop& basepop);

}  // namespace tvx
