// What the process puts in place before the run begins: standard streams that are open,
// signals that neither kill a run for a failed write nor leave a report half written, and
// memory pools of the C library that do not grow with the threads.
#pragma once

namespace tvx {

// Connects the null device to each of descriptors 0, 1 and 2 that is closed, so that no file
// the run opens takes the place of standard input, output or error (started with `>&-`, the
// run log would otherwise become standard output). A null device that cannot be opened is
// an input/output failure.
void guardstandardstreams();

// Sets what the signals of a failed write and of an end asked from outside do:
//  - SIGXFSZ is ignored, so that a write beyond the file-size limit of the process (ulimit -f)
//    fails with "File too large" like any failed write, and the run ends through its failure
//    path (the file named, no report left under its own or its temporary name) instead of
//    being killed in the middle of a report;
//  - SIGPIPE is ignored, so that a standard output whose reader has gone (`| head`) fails
//    its writes, which are ignored there as on any standard stream, and the run goes on to
//    write its files;
//  - SIGTERM, SIGINT and SIGHUP remove the temporary file of the report being written and
//    then end the process by the same signal, so its status tells what ended it. A signal
//    that the process starts with ignored (nohup, a background job) stays ignored;
//  - SIGXCPU, which the system sends when the process has used the processor time of its
//    soft limit (ulimit -St), does the same: the run ends there, with no report left half
//    written, and without the core file that the signal's default action writes where core
//    files are allowed (ulimit -c). (At a hard limit the system ends the process with
//    SIGKILL, which no process can catch.)
// The worker threads block these signals (platform/workteam.h), so the handler runs on the
// thread that writes the files.
void handlesignals();

// Keeps the C library to one memory pool for every thread. It would otherwise make a pool
// for each thread that allocates, each reserving 64 MB of address space, so that a run on
// many threads could fail under an address-space limit (ulimit -v) that the same run fits
// on one. The threads' allocations are few and large, so they lose nothing by sharing one.
// A bound the user sets (MALLOC_ARENA_MAX, or arena_max in GLIBC_TUNABLES) is left as it is.
void boundmemorypools();

}  // namespace tvx
