// The reports on the base populations: descriptive statistics, auto-similarity, weighted
// generations and equivalent numbers of base individuals. Each writes its own report file
// and appends its tables to the run log; the run calls them once each, in this order:
// computedescriptivestatistics, computeautosimilarity, computeweightedgenerations,
// computeequivalentnumbers. Before the pedigree analysis, checkreportmemory tells whether
// the largest tables (those of auto-similarity) fit in memory.
//
// Files: descriptivestatistics.cpp, autosimilarity.cpp (the analyses) with autosimtables.cpp
// (their report tables), weightedgenerations.cpp, equivalentnumbers.cpp, reportmemory.cpp;
// basepoptables.h holds the helpers they share, autosimilarity.h and equivalentnumbers.h
// the inner steps their tests call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/records.h"

namespace tvx {

// How the auto-similarity analyses use memory; the results do not depend on it.
struct autosimoptions {
  // Largest size in bytes of the 64-bit pair sums held during one pass over the
  // individuals: the analyses are grouped so that a group fits (at least one analysis per
  // pass). Tests lower it to run several passes.
  std::size_t passbytes = std::size_t{512} << 20;
};

// Bytes that computeautosimilarity holds at its peak for npop base populations and nefftr
// effect-trait codes: the matrix, the pair sums of one pass and the per-population work
// arrays (the tables that grow with npop squared, and those beside them). A double, as the
// count can exceed 64 bits.
double autosimbytes(std::int32_t npop, std::int32_t nefftr, const autosimoptions& options = {});

// Ends the run with the memory failure "cannot allocate memory for auto-similarity of
// <npop> base populations (<size> GB)" when the auto-similarity tables of npop base
// populations and nefftr effect-trait codes would not fit in this machine's physical
// memory beside what the run holds already. A machine that does not tell its memory size
// is not checked.
void checkreportmemory(std::int32_t npop, std::int32_t nefftr, const autosimoptions& options = {});

// The same check against room bytes.
void checkautosimroom(std::int32_t npop, std::int32_t nefftr, double room,
                      const autosimoptions& options = {});

void computedescriptivestatistics(const typeindividuals& individuals, std::int32_t nindiv,
                                  const typebasepop& basepop);
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           const autosimoptions& options = {});
void computeweightedgenerations(const typeindividuals& individuals, std::int32_t nindiv,
                                const typebasepop& basepop);
void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop);

}  // namespace tvx
