// The four reports on the base populations: descriptive statistics, auto-similarity,
// weighted generations and equivalent numbers of base individuals. Each writes its own
// report file and appends its tables to the run log, in this order of the run:
// computedescrstatistics, computeautosimilarity, computeavggenerationno,
// computeeffectivenumbers.
#pragma once

#include <cstdint>

#include "driver/records.h"

namespace tvx {

void computedescrstatistics(const typeindividuals& individuals, std::int32_t nindiv,
                            const typebasepop& basepop);
void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop);
void computeavggenerationno(const typeindividuals& individuals, std::int32_t nindiv,
                            const typebasepop& basepop);
void computeeffectivenumbers(const typeindividuals& individuals, std::int32_t nindiv,
                             const typeefftrait& efftrait, const typebasepop& basepop);

}  // namespace tvx
