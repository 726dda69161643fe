// The fixed records that the genotype, data and solver-code targets read their input
// against: a small pedigree read once at start, and the model of the data-file target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/input.h"

namespace tvxfuzz {

// A pedigree after both passes.
struct fixedpedigree {
  tvx::typeindividuals individuals;
  tvx::typebasepop basepop;
  tvx::typeidmap idtocode;
};

// Reads the pedigree text (written to a file of the working directory) with both passes in
// the mode given, with nefftr presence flags per individual. A pedigree that the readers
// refuse aborts the process: the fixtures must be valid.
fixedpedigree readfixedpedigree(const std::string& text, bool yostra, std::int32_t nefftr);

// Default mode: five animals (IDs 11, 12, 13, 14, 1001) in two base populations.
constexpr const char* defaultpedigree = "11 -1 -1\n12 -1 -2\n13 11 12\n14 11 -2\n1001 13 14\n";

// Yostra mode: five animals (IDs 1..5) and three base populations (IDs 6, 7, 8).
constexpr const char* yostrapedigree = "1 6 7\n2 6 8\n3 1 2\n4 1 7\n5 3 4\n";

// What a genotype or data reader tells of its file, as lines of the outcome that
// comparechunked compares: the warnings of the shapes of its lines, then "passed over
// <npassed> of <nids>, the first <first>".
std::string noteslines(const tvx::readnotes& notes);

// Writes the input to a genotype file called filename and reads it against the default
// pedigree, plinkform as the run would pass it, once whole and once cut up (comparechunked),
// comparing which individuals each read marks, the shapes of its lines and the IDs it passed
// over. An orderly stop
// is a normal outcome.
void fuzzgenotypes(const std::uint8_t* data, std::size_t size, const std::string& filename,
                   bool plinkform);

}  // namespace tvxfuzz
