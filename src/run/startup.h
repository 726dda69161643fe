// What the process puts in place before the run begins: standard streams that are open, and
// a clean end for a failed allocation that no step catches.
#pragma once

namespace tvx {

// Connects the null device to each of descriptors 0, 1 and 2 that is closed, so that no file
// the run opens takes the place of standard input, output or error (started with `>&-`, the
// run log would otherwise become standard output). A null device that cannot be opened is
// an input/output failure.
void guardstandardstreams();

// Makes a std::bad_alloc that no step catches (or that leaves a function that may not
// throw) end the run as the memory failure "Tessivondra: cannot allocate memory" (exit
// status 2). The steps that know which table they were allocating catch it first and name
// the table. Every other exception that ends the program ends it as before.
void endfailedallocations();

}  // namespace tvx
