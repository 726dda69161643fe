// Genomic reference flags: calcgenomicreference. An individual is in the genomic reference
// population of an effect-trait code when it is genotyped and has the presence flag of that
// code.
#include <cassert>
#include <cstdint>

#include "analysis/analysis.h"

namespace tvx {

// Reads genotyped and the presence flags of individuals 1..nindiv for the codes 1..nefftr
// and writes their genomic reference flags (the product of the two flags). No output, no
// failure.
void calcgenomicreference(typeindividuals& individuals, std::int32_t nindiv, std::int32_t nefftr) {
  assert(nindiv <= individuals.n && nefftr <= individuals.nefftr);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    for (std::int32_t c = 1; c <= nefftr; ++c) {
      std::size_t k = etindex(individuals, i, c);
      individuals.genomicref[k] =
          static_cast<std::uint8_t>(individuals.genotyped[i] * individuals.effecttrait[k]);
    }
  }
}

}  // namespace tvx
