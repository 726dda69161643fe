// Fuzz target: the solver code file "ysCodes.bin" in the working directory, read for the
// labels of the base populations of a small fixed yostra pedigree, with "animal" as the name
// of the first PEDFILE field.
#include <cstddef>
#include <cstdint>

#include "fuzzfixtures.h"
#include "fuzzsupport.h"

namespace {

// The pedigree of this process, read once; each input labels a copy of its base populations.
tvxfuzz::fixedpedigree* pedigree = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  pedigree = new tvxfuzz::fixedpedigree(tvxfuzz::readfixedpedigree(tvxfuzz::yostrapedigree, true, 0));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::writeinput("ysCodes.bin", data, size);
  tvx::typebasepop basepop = pedigree->basepop;
  tvxfuzz::runreader([&basepop] { tvx::readbasepoplabels("animal", pedigree->individuals.n, basepop); });
  return 0;
}
