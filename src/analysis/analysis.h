// The pedigree analysis: generation numbers, the Q matrix, the genomic reference flags and
// the genomic base contribution of the genotyped individuals. The driver calls the four
// steps once each, in this order, with the table of individuals and nindiv, the number of
// coded individuals (internal codes 1..nindiv; a parent code above nindiv is an unknown
// parent of base population code - nindiv, in both run modes), and the run's team of
// workers for the steps that run in parallel (every result is the same whatever its size).
//
// Files: generation.cpp, qmatrix.cpp, genomicref.cpp, genomicbase.cpp; pedigree.h holds the
// helpers they share, ancestryloop.h the search behind the own-ancestor stop. The run
// includes this header only.
#pragma once

#include <cstdint>

#include "platform/workteam.h"
#include "records/records.h"

namespace tvx {

// Gives every individual its generation number; prints one line per pass. An individual
// that is its own ancestor stops the run with the own-ancestor report and a record that
// names a loop by pedigree IDs, or the deepest animal when there is none (exit status 1).
void calcgenerationnumber(typeindividuals& individuals, std::int32_t nindiv, workteam& team);

// Stores every individual's Q row (needs the generation numbers); prints two lines.
void makeqmatrix(typeindividuals& individuals, std::int32_t nindiv, workteam& team);

// Sets the genomic reference flag of every individual and effect-trait code 1..nefftr.
void calcgenomicreference(typeindividuals& individuals, std::int32_t nindiv, std::int32_t nefftr);

// Gives the genotyped individuals their genomic base contribution (needs the generation
// numbers); prints one line per generation and writes a count line to the open run log.
void findgenomicbase(typeindividuals& individuals, std::int32_t nindiv, workteam& team);

}  // namespace tvx
