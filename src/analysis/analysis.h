// The pedigree analysis: generation numbers, the Q matrix, the genomic reference flags and
// the genomic base contribution of the genotyped individuals.
#pragma once

#include <cstdint>

#include "driver/records.h"

namespace tvx {

void calcgenerationnumber(typeindividuals& individuals, std::int32_t nindiv);
void makeqmatrix(typeindividuals& individuals, std::int32_t nindiv);
void calcgenomicreference(typeindividuals& individuals, std::int32_t nindiv, std::int32_t nefftr);
void findgenomicbase(typeindividuals& individuals, std::int32_t nindiv);

}  // namespace tvx
