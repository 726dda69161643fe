// A worker thread of a running program held still for a while, as the system keeps a thread
// off its processor when other work takes it: stopped by ptrace (the benchmark's own child,
// which it may trace), while the program's other threads go on. The processor time of those
// other threads is sampled meanwhile, to show how they wait.
#pragma once

#include <sys/types.h>

namespace tvxtest {

// What a hold found.
struct holdfigures {
  bool held = false;   // a thread was stopped
  bool working = false;  // it was running (had work) when it was stopped
  double waited = 0;   // seconds of the hold in which the other threads had run out of work
  double waitcpu = 0;  // the processor time they used in those seconds
};

// Holds a thread of process pid other than its first (a worker), one that is running when
// the hold begins if there is one, for seconds. The other threads' processor time is sampled
// every tenth of a second: an interval in which they used less than half of what they used
// in the first counts as one in which they had run out of work and waited. A thread that
// cannot be stopped (the process ended, or tracing is not allowed) is reported as not held.
holdfigures holdworker(pid_t pid, double seconds);

}  // namespace tvxtest
