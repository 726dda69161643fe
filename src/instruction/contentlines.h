// Inside the instruction stage: the content-line interpreter, which the section walk hands
// every content line to, in the counting pass and in the storing pass, and the typing of the
// MODEL words after both passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "instruction/sections.h"

namespace tvx {

// Interprets content line iline, held in line (its first word lower-cased when that word is
// a keyword), of the section whose keyword code is section (0 above the first section line).
// Counts in the counting pass, stores and checks in the storing pass; every error stops the
// run with the input-error report.
void contentline(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section);

// After both passes: gives every MODEL word that names a data field its field kind and field
// number in the word table, and lists the real fields used as plain covariables.
void typemodelwords(instructionreader& r);

// The MODEL hint of a line that has no "~" where one belongs.
extern const std::string_view modelsyntaxhint;

}  // namespace tvx
