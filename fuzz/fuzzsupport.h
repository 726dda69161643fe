// What every fuzz target shares: a scratch directory of the process's own as its working
// directory, standard output sent to /dev/null, the input bytes written to a file the reader
// opens, and one reader call whose orderly stop is a normal outcome. The readers that parse
// in chunks on several threads are read twice, whole and cut up, and must give the same.
//
// A target calls fuzzstart once (from LLVMFuzzerInitialize), then per input writeinput and
// runreader, or comparechunked with readoutcome. Anything but an orderly stop is left to the fuzzer to report: a crash, a
// sanitizer report, an exception that is no stop, a hang. An internal error (a broken
// invariant) is an orderly stop in a run, but no input may cause one, so it aborts here, as
// does a file left open (a reader called again would run out of descriptors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "input/chunkedread.h"
#include "platform/workteam.h"

namespace tvxfuzz {

// Makes a new scratch directory (in $TVX_FUZZ_SCRATCH, else in /dev/shm, else below $TMPDIR
// or /tmp), makes it the working directory, removes it again at the normal end of the
// process, and sends standard output to /dev/null (the readers write their count lines
// there). Any failure ends the process.
void fuzzstart();

// Writes the size bytes at data to the file name in the working directory, replacing it.
// A failed write ends the process.
void writeinput(const std::string& name, const std::uint8_t* data, std::size_t size);

// Writes text to the file name as writeinput does.
void writetext(const std::string& name, const std::string& text);

// Runs reader: a tvx::runstop it raises ends the call quietly, except an internal error,
// which aborts with its line on standard error. Every channel is closed afterwards, so the
// next input starts with none open; a file the reader left open all the same aborts.
void runreader(const std::function<void()>& reader);

// The outcome of a chunked reader, as text to compare: for a normal end what describe
// gives of the tables it made, for a stop its kind, status and line with everything the
// reader wrote to standard output (where a stop's message goes). Runs as runreader does.
std::string readoutcome(const std::function<void()>& reader, const std::function<std::string()>& describe);

// The differential check of the chunked readers: outcome(team, sizes) reads the input once
// on the team with the given chunking and returns readoutcome's text. Reads once in one chunk
// on one thread, and again in tiny blocks and chunks on a team of 2..4 threads chosen from a
// hash of the input; different outcomes abort with both on standard error.
void comparechunked(const std::uint8_t* data, std::size_t size,
                    const std::function<std::string(tvx::workteam&, const tvx::chunking&)>& outcome);

// A file-name field as the readers take it: name blank-padded to width characters.
std::string namefield(const std::string& name, std::size_t width = 200);

}  // namespace tvxfuzz
