// Fuzz target: the genotype file in counted text form (a name with "_tri"), read against a
// small fixed pedigree.
#include "fuzzfixtures.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::fuzzgenotypes(data, size, "geno_tri.txt", false);
  return 0;
}
