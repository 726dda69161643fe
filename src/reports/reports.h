// The reports on the base populations: descriptive statistics, auto-similarity, weighted
// generations and equivalent numbers of base individuals. Each writes its own report file
// and appends its tables to the run log; the run calls them once each, in this order:
// computedescriptivestatistics, computeautosimilarity, computeweightedgenerations,
// computeequivalentnumbers. As soon as the number of base populations is known,
// checkreportmemory stops a run whose largest tables (those of auto-similarity) would not
// fit in memory.
//
// Every report reads the table of individuals of internal codes 1..nindiv as the pedigree
// analysis left it and never changes it. A table that breaks what the readers and the
// analysis guarantee (a Q-row entry outside 1..npop, a presence flag other than 0 or 1, a
// parent code that names no base population) is an internal error; a failed allocation or
// write ends the run as an input/output or memory failure.
//
// Files: descriptivestatistics.cpp, autosimilarity.cpp (the analyses, whose walk also makes
// the equivalent-number sums in the run) with autosimtables.cpp (their report tables),
// weightedgenerations.cpp, equivalentnumbers.cpp, reportmemory.cpp;
// basepoptables.h and presencemasks.h hold the helpers they share, autosimilarity.h and
// equivalentnumbers.h the inner steps their tests call. The run includes this header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/workteam.h"
#include "records/records.h"

namespace tvx {

// How the auto-similarity analyses use memory; the results do not depend on it.
struct autosimoptions {
  // Largest size in bytes of the 64-bit pair sums held during one pass over the
  // individuals: the analyses are grouped so that a group fits (at least one analysis per
  // pass). Tests lower it to run several passes.
  std::size_t passbytes = std::size_t{512} << 20;
  // Parts per worker that a pass over the individuals is split into, by base populations,
  // when it runs on a team of workers.
  int partsperworker = 1;
};

// Bytes that computeautosimilarity holds at its peak for npop base populations and nefftr
// effect-trait codes with the run's options (the defaults): the matrix, the pair sums of one
// pass and the per-population work arrays (the tables that grow with npop squared, and those
// beside them). A double, as the count can exceed 64 bits.
double autosimbytes(std::int32_t npop, std::int32_t nefftr);

// Ends the run with the memory failure "cannot allocate memory for auto-similarity of
// <npop> base populations (<size> GB)" when the auto-similarity tables of npop base
// populations and nefftr effect-trait codes would not fit in this machine's physical
// memory beside what the run holds already. A machine that does not tell its memory size
// is not checked.
void checkreportmemory(std::int32_t npop, std::int32_t nefftr);

// The same check against room bytes.
void checkautosimroom(std::int32_t npop, std::int32_t nefftr, double room);

// Base individuals per base population and record type: three lines and Table 1 on the run
// log, Table 1.1 in "TVX_DescriptiveStats.log". Reads the parent codes.
void computedescriptivestatistics(const typeindividuals& individuals, std::int32_t nindiv,
                                  const typebasepop& basepop);

// Auto-similarity of every pair of base populations in every analysis: the report file
// "TVX_AutoSimilarity.log", then the summary and histogram tables on the run log. Reads the
// Q rows, genomic base contributions, genotyped and presence flags.
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           const autosimoptions& options = {});

// Weighted size of every base population's share of the genomic base and the weighted
// number of generations to it: Table 1 in "TVX_WeightedNrGenerations.log", Tables 4.1 and
// 4.2 on the run log. Reads the Q rows, generation numbers and genomic base contributions.
void computeweightedgenerations(const typeindividuals& individuals, std::int32_t nindiv,
                                const typebasepop& basepop);

// Genotype and phenotype information behind every base population as an equivalent number
// of base individuals: one table per analysis in "TVX_EquivalentNrBaseIndiv", Table 2 on the
// run log. Reads the Q rows, generation numbers, genomic base contributions, genotyped and
// presence flags.
void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop);

// The sums of the equivalent-numbers report when they are made ahead of it: the sums, or the
// stop met while making them, which is raised at the report's own step so that the run ends
// as it would have ended with the steps in turn.
struct equivalentsumsahead {
  bool made = false;
  std::vector<float> sums;
  std::exception_ptr stop;
};

// computeautosimilarity on the team's workers, each summing the pairs and denominators of
// some of the base populations over every individual in code order (so every sum is that of
// one walk); the same walk makes the sums of the equivalent numbers into ahead (they read
// only what the auto-similarity reads). Their report is written later, by the overload of
// computeequivalentnumbers below.
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           equivalentsumsahead& ahead, workteam& team);

// computeequivalentnumbers from the sums made ahead, when they were; else as above.
void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop,
                              equivalentsumsahead& ahead);

}  // namespace tvx
