// Fuzz target: the genotype file as a counted stream of 32-bit integers (a name with
// "stream"), read against a small fixed pedigree.
#include "fuzzfixtures.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::fuzzgenotypes(data, size, "genostream.bin", false);
  return 0;
}
