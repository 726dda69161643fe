// The pedigree fuzz targets: both passes over the input as a pedigree file, in default or
// yostra mode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvxfuzz {

// Writes the input to a pedigree file and reads it with both passes in the mode given, with
// two presence flags per individual, checking between them, as a run does, that the
// reports' tables of the base populations fit in memory; once whole and once cut up
// (comparechunked), comparing the tables or the stops. An orderly stop is a normal outcome.
void fuzzpedigree(const std::uint8_t* data, std::size_t size, bool yostra);

}  // namespace tvxfuzz
