// The sums of the equivalent numbers report (equivalentnumbers.cpp), for its tests; the
// driver only calls computeequivalentnumbers (reports.h).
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

}  // namespace tvx
