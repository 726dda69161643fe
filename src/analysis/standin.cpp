// Stand-ins for the pedigree analysis until it is built.
#include "analysis/analysis.h"

namespace tvx {

void calcgenerationnumber(typeindividuals&, std::int32_t) {}
void makeqmatrix(typeindividuals&, std::int32_t) {}
void calcgenomicreference(typeindividuals&, std::int32_t, std::int32_t) {}
void findgenomicbase(typeindividuals&, std::int32_t) {}

}  // namespace tvx
