// Fuzz target: the genotype file as a PLINK family file (the form asked for; "geno.bed" is
// read as "geno.fam"), read against a small fixed pedigree.
#include "fuzzfixtures.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::fuzzgenotypes(data, size, "geno.bed", true);
  return 0;
}
