// What the process puts in place before the run begins: standard streams that are open.
#pragma once

namespace tvx {

// Connects the null device to each of descriptors 0, 1 and 2 that is closed, so that no file
// the run opens takes the place of standard input, output or error (started with `>&-`, the
// run log would otherwise become standard output). A null device that cannot be opened is
// an input/output failure.
void guardstandardstreams();

}  // namespace tvx
