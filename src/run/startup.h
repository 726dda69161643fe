// What the process puts in place before the run begins: standard streams that are open, and
// writes beyond a file-size limit that fail instead of ending the process.
#pragma once

namespace tvx {

// Connects the null device to each of descriptors 0, 1 and 2 that is closed, so that no file
// the run opens takes the place of standard input, output or error (started with `>&-`, the
// run log would otherwise become standard output). A null device that cannot be opened is
// an input/output failure.
void guardstandardstreams();

// Ignores the signal SIGXFSZ, so that a write beyond the file-size limit of the process
// (ulimit -f) fails with "File too large" like any failed write, and the run ends through
// its failure path (the file named, no report left under its own or its temporary name)
// instead of being killed in the middle of a report.
void ignorefilesizesignal();

}  // namespace tvx
