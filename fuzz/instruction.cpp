// Fuzz target: the instruction file, read as a run reads it (readinstructions), then the
// missing-value code and the model taken from it (readmissingvalue, readmodel).
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "input/input.h"
#include "instruction/instruction.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::writeinput("fuzz.inp", data, size);
  tvxfuzz::runreader([] {
    const tvx::instructions instr = tvx::readinstructions(tvxfuzz::namefield("fuzz.inp", 100));
    tvx::readmissingvalue(instr);
    tvx::readmodel(instr);
  });
  return 0;
}
