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

// The missing-value code of the data file, from the keyword "missing" of the instruction
// file (0.0 when none sets it). An unreadable code is an input/output failure naming the
// instruction file.
float readmissingvalue(const instructions& instr);

// What the model reader makes: the effect-trait codes and where the data file holds each
// genetic effect's animal ID and each trait's value.
struct modelcodes {
  typeefftrait efftrait;
  datacolumns columns;
};

// The genetic effects and effect-trait codes of the MODEL section, and their data-file
// columns. A trait that is no real DATAFILE field, or a column outside a data record, stops
// the run.
modelcodes readmodel(const instructions& instr);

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
