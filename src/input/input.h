// The readers of the input files: the missing-value code and the model from the instruction
// file, the pedigree file (two passes), the genotype file, the data file and, in yostra
// mode, the labels of the base populations from the solver code file.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/idmap.h"
#include "records/records.h"
#include "instruction/instruction.h"

namespace tvx {

// Sets dirinformation.missingvalue from the keyword "missing" of the instruction file, which
// infile names (as given, for the failure line).
void readmissingvalue(std::string_view infile, const qvlinstrfile& instrfile, const arguments& qvlarg);

// Fills efftrait and the data-file columns of datfile from the MODEL section.
void readmodel(const qvlinstrfile& instrfile, const arguments& qvlarg, typeefftrait& efftrait);

// First pedigree pass: record count, base populations, largest animal ID.
void initialisebasepop(std::int32_t iunit, typefile& pedigreefile, typebasepop& basepop,
                       std::int32_t& maxindid);

// Second pedigree pass: internal codes, parents, origid2code.
void readpedigreefile(std::int32_t iunit, typefile& pedigreefile, typeindividuals& individuals,
                      typebasepop& basepop, typeidmap& origid2code);

// Marks the genotyped individuals.
void readgenofile(typefile& genofile, typeindividuals& individuals, const typeidmap& origid2code);

// Sets the presence flags per effect-trait code.
void readdatafile(typefile& datfile, typeindividuals& individuals, const typeefftrait& efftrait,
                  const typeidmap& origid2code);

// Yostra mode: labels of the base populations from "ysCodes.bin".
void ysreadlabelsbasepops(typebasepop& basepop, std::int32_t nindiv, const qvlinstrfile& instrfile);

}  // namespace tvx
