// The two parts of the equivalent numbers report (equivalentnumbers.cpp): its sums and the
// writing of them. The run makes the sums beside the auto-similarity when it has several
// threads; computeequivalentnumbers (reports.h) does both in turn.
//
// Analyses are numbered in report order: 0 the genotype analysis, 1..nefftr the phenotype
// analyses of effect-trait codes 1..nefftr, nefftr+1..2 nefftr their genotype-and-phenotype
// analyses. Individual i adds to base population p the 32-bit term (w * q(p)) * f, with w
// its weight in the analysis and f = 0.5^(generation - 1).
#pragma once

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

// Writes the report file "TVX_EquivalentNrBaseIndiv" and Table 2 on the run log from the sums
// of sumequivalentnumbers for these effect-trait codes and base populations. Sums of another
// size are an internal error; a failed write is an input/output failure.
void writeequivalentnumbers(const std::vector<float>& sums, const typeefftrait& efftrait,
                            const typebasepop& basepop);

}  // namespace tvx
