// Helpers for tests that run a step in this process (runinprocess) or the built program in
// a child process, and look at what it wrote: its standard output, standard error, exit
// status and the files it left.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/stops.h"

namespace tvxtest {

// True in a build with AddressSanitizer or ThreadSanitizer (gcc announces them with
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang through __has_feature): its allocator
// takes the place of the program's operator new, reserves a large address space and ends
// the process on a request it cannot serve.
#if defined(__has_feature)
#define TVXTEST_HAS_FEATURE(x) __has_feature(x)
#else
#define TVXTEST_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || TVXTEST_HAS_FEATURE(address_sanitizer) || defined(__SANITIZE_THREAD__) || \
    TVXTEST_HAS_FEATURE(thread_sanitizer)
constexpr bool sanitizedbuild = true;
#else
constexpr bool sanitizedbuild = false;
#endif

struct runresult {
  int status = -1;          // exit status, or 128 + signal number
  bool coredumped = false;  // it ended by a signal that wrote a core file
  std::string out;          // standard output, without threadsline
  std::string err;          // standard error
  std::string threadsline;  // the line a run of the program with its default threads began
                            // with to say it has fewer than the cores it may use because other
                            // work takes the rest (which comes and goes with the load of the
                            // machine that runs the tests) or because a limit of processor time
                            // is set, taken out of out; empty when there was none
  long peakkb = 0;          // the program's own largest resident size in kilobytes (0 when it
                            // could not be started)
};

// How runprogramwith starts the program.
struct runoptions {
  std::string stdintext;           // fed to standard input
  std::vector<int> closed;         // descriptors among 0, 1 and 2 closed when it starts
  long long filesizelimit = -1;    // largest size of a file it writes, in bytes; -1 no limit
  bool filesizesignal = true;      // false: it starts with the signal of a write beyond that size ignored
  long long addresslimit = -1;     // largest address space in bytes; -1 no limit
  long long stacklimit = -1;       // largest stack (of its first thread) in bytes; -1 no limit
  long long cpulimit = -1;         // soft limit of its processor time in seconds (the hard one a
                                   // minute above it); -1 no limit
  long long corelimit = 0;         // largest core file in bytes (0: none is written); -1 as large
                                   // as the hard limit allows
  bool brokenpipe = false;         // standard output is a pipe that nothing reads any more
  // Changes to the environment it inherits: "NAME=value" sets NAME, a bare "NAME" removes it.
  std::vector<std::string> environment;
};

// Runs fn in this process, as main runs the program, with standard output and standard
// error captured and workdir (unless empty) as the working directory: a stop raised by fn
// ends as main ends it (its standard-error line, every channel closed, its exit status in
// status; kind set), a normal return closes every channel and gives status 0. The working
// directory and the standard streams are restored afterwards.
struct stageresult {
  int status = -1;                      // exit status the program would end with
  std::string out;                      // standard output written by fn
  std::string err;                      // standard error, the stop's line included
  std::optional<tvx::stopkind> kind;    // the kind of stop, when fn raised one
};
stageresult runinprocess(const std::function<void()>& fn, const std::string& workdir = "");

// Runs the built program with args in workdir. stdintext is fed to standard input; with
// closedstdin standard input is at end of file from the start.
runresult runprogram(const std::vector<std::string>& args, const std::string& workdir,
                     const std::string& stdintext = "", bool closedstdin = false);

// Runs the built program with args in workdir, started as options say.
runresult runprogramwith(const std::vector<std::string>& args, const std::string& workdir,
                         const runoptions& options);

// Runs the executable program (a path) with args in workdir (unless empty), started as
// options say, as a user would run it from a shell. It is started by a small process of its
// own (the test's launcher), so that its peak memory is its own, not this process's. For the
// built program, the line of its default threads is taken out of standard output into
// threadsline (see runresult) when it stands where the program writes it, right before the
// first progress block (the first line, or the first after the prompt), and has the exact
// form its cause gives: "  Running with N of M cores (other work takes the rest)", M the
// cores this process may use (which the program inherits) and N from 1 to M - 1, when the
// run's environment names no number of threads and does not turn OMP_DYNAMIC off; the line of
// a limit of processor time when the run has one. Any other line stays in standard output,
// where the test's comparison shows it.
runresult runexecutable(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workdir, const runoptions& options = {});

// What one run of the built program left: its exit status, both streams and every file it
// wrote beside its inputs, by name.
struct runoutputs {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> written;
  std::string threadsline;  // see runresult
};

// Runs the built program with args in workdir, started as options say, and gives what it
// left; given names the files that were there before it ran (its inputs).
runoutputs runandcollect(const std::vector<std::string>& args, const std::string& workdir,
                         const std::set<std::string>& given, const runoptions& options = {});

// The five files that a complete run writes: the run log and the four reports.
inline constexpr const char* runfiles[] = {"Tessivondra.log", "TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log",
                                           "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"};

// The inputs of the seven-animal case of tests/fixtures/e2e/seven, and a new directory
// (named after name) holding them.
inline constexpr const char* seveninputs[] = {"seven.inp", "ped.txt", "geno.txt", "data.txt"};
std::string sevenfolder(const std::string& name);

// A new empty directory for one test, below the system's temporary directory.
std::string scratchdir(const std::string& name);

// Whole-file read and write. readfile of a missing file gives "<missing>".
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& text);
bool fileexists(const std::string& path);

// Path of a fixture below tests/fixtures.
std::string fixture(const std::string& relpath);

// The four bytes of v as a signed 32-bit little-endian integer, as binary inputs hold it.
std::string int32le(std::int32_t v);

// The lines of a text (without their line ends).
std::vector<std::string> lines(const std::string& text);

// A message record whole again from the lines standard output or the warning file divided
// it into, where it was divided at single blanks: the lines back to back, each further
// line's leading blank standing for the blank the record was divided at.
std::string joinedrecord(const std::string& text);

// text without its blanks and line ends, so that a record compares whole however the screen
// divides it.
std::string withoutblanks(std::string text);

// Takes out of out the lines that follow the progress block headed heading, up to the next
// empty line, and gives them joined.
std::string takeafterblock(std::string& out, const std::string& heading);

// text with inserted right after the first occurrence of anchor (text itself, with a note,
// when anchor is not in it): the output of a run that wrote more at that place.
std::string insertedafter(const std::string& text, const std::string& anchor, const std::string& inserted);

}  // namespace tvxtest
