// How many threads a run starts, and how they wait: decided once, when the run begins, from
// the user's settings and what the machine gives.
//
// The user's settings are the environment variables that evaluation programs share for their
// threads: OMP_NUM_THREADS (a positive number, or a list of them whose first counts),
// OMP_DYNAMIC (true: fewer threads may be taken when the machine is busy; false: never) and
// OMP_WAIT_POLICY (active: waiting threads spin; passive: they sleep at once). A value that
// is not one of these counts as not set. Without a number, the run takes the processors it
// may use (its affinity mask, cut to its CPU quota where a control group sets one), and no
// more than other work leaves it when it starts, unless OMP_DYNAMIC is false; one at the
// least. Other work keeps from it what the kernel's scheduler would give that work
// (machinecores.h): another session's or control group's work its group's share of the
// processors, work of the run's own task group the processors of its tasks that do not give
// way. Under a soft limit of processor time (ulimit -St) the default is one thread: the
// threads' processor time grows with their number, and the run is to fit the limit as it
// would on one thread. When the default has fewer threads than the processors it may use,
// the run says how many and why, as it tells a user who asked for a number that it has
// fewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machinecores.h"
#include "platform/workteam.h"

namespace tvx {

// The most threads a run starts, whatever it is asked for.
constexpr int mostthreads = 256;

// The user's settings, with what is invalid left unset.
struct threadsettings {
  std::int64_t numthreads = 0;          // OMP_NUM_THREADS, 0 when not set; the largest 64-bit
                                        // value when larger
  int dynamic = -1;                     // OMP_DYNAMIC: 1 true, 0 false, -1 not set
  waitpolicy wait = waitpolicy::brief;  // OMP_WAIT_POLICY, brief when not set
  std::string numthreadstext;           // OMP_NUM_THREADS's number as written, without its
                                        // leading zeros; empty when not set
};

// Why the default takes fewer threads than the processors the run may use.
enum class fewerreason {
  none,
  otherwork,     // other work takes the rest
  cputimelimit,  // a soft limit of processor time
  mostthreads,   // more processors than the most threads the program starts
};

// The decision.
struct threadplan {
  int threads = 1;                      // threads to start, the run's own included
  bool bydefault = true;                // no number was asked for
  int cores = 1;                        // the processors the run may use
  fewerreason why = fewerreason::none;  // why the default takes fewer threads than cores
  std::int64_t asked = 0;               // the number the user asked for and must be told
                                        // about when fewer start; 0 when none
  waitpolicy wait = waitpolicy::brief;  // how waiting threads wait
  std::string askedtext;                // the number asked for as the user wrote it
};

// Reads the settings from the three texts (a null pointer for a variable that is not set).
threadsettings parsethreadsettings(const char* numthreads, const char* dynamic, const char* waitpolicy);

// The settings of the process's environment.
threadsettings readthreadsettings();

// The threads to start for these settings on this machine.
threadplan planthreads(const threadsettings& user, const machinecores& machine);

// The line that tells the user that the run has fewer threads (started) than it was to have:
// to a user who asked for a number, "Running with 1 thread (OMP_NUM_THREADS asks for 8)",
// with the number as the user wrote it; with the default threads, when they are fewer than
// the processors the run may use, how many and why: "Running with 4 of 8 cores (other work
// takes the rest)", "Running with 1 thread (a limit of processor time is set; see
// OMP_NUM_THREADS)"; a limit of address space that holds no more threads (limitallows: the
// threads it holds, workteam.h) is named before any other cause, and the system's refusal
// when fewer started than plan had. Each fits a line of the screen. Empty when the run has
// what it was to have, or when the user let it take fewer (OMP_DYNAMIC true with a number).
std::string fewerthreadsline(const threadplan& plan, int started, std::size_t limitallows);

}  // namespace tvx
