// Fuzz target: the pedigree file in default mode, both passes.
#include "fuzzpedigree.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::fuzzpedigree(data, size, false);
  return 0;
}
