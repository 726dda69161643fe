// How many threads a run starts, and how they wait: decided once, when the run begins, from
// the user's settings and what the machine gives.
//
// The user's settings are the environment variables that evaluation programs share for their
// threads: OMP_NUM_THREADS (a positive number, or a list of them whose first counts),
// OMP_DYNAMIC (true: fewer threads may be taken when the machine is busy; false: never) and
// OMP_WAIT_POLICY (active: waiting threads spin; passive: they sleep at once). A value that
// is not one of these counts as not set. Without a number, the run takes the processors it
// may use (its affinity mask, cut to its CPU quota where a control group sets one), and no
// more than are free of them when it starts, unless OMP_DYNAMIC is false; one at the least.
// A processor is free unless work that would not give way to the run holds it
// (machinecores.h): work of the run's own task group at a higher nice value, or of the idle
// class, leaves it free; work of another session or control group does not. Under a soft
// limit of processor time (ulimit -St) only one is counted free: the threads' processor time
// grows with their number, and the run is to fit the limit as it would on one thread.
#pragma once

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

// The decision.
struct threadplan {
  int threads = 1;                      // threads to start, the run's own included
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

// The line that tells a user who asked for a number of threads that the run has fewer
// (started) than plan asked for: "Running with 1 thread (OMP_NUM_THREADS asks for 8)", with
// the number as the user wrote it; empty when the run has what was asked for or no number
// was asked for.
std::string fewerthreadsline(const threadplan& plan, int started);

}  // namespace tvx
