// The messages of a broken pedigree, shared by the two pedigree steps.
#pragma once

#include <cstdint>
#include <string>

#include "input/input.h"

namespace tvx {

// "sire" for j = 1, "dam" for j = 2.
const char* parentname(int j);

// Writes the broken-pedigree message for record irec of the file name and stops the run.
[[noreturn]] void brokenpedigree(const std::string& name, std::int64_t irec, const pedrecord& rec,
                                 const std::string& what);

// Stops the run: the animal of record irec is the animal of the earlier record earlier too.
[[noreturn]] void repeatedanimal(const std::string& name, std::int64_t irec, const pedrecord& rec,
                                 std::int64_t earlier);

}  // namespace tvx
