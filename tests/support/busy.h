// A machine busy with other work, for the tests and the benchmark of what a run does beside
// it: processes that each keep one processor busy for as long as the record lives (and no
// longer than the process that started them), at this process's priority or below it, in
// this process's session, all in one of their own or each in its own; and threads that only
// sleep, as the thread pools of a server's programs do.
#pragma once

#include <sys/types.h>

#include <vector>

namespace tvxtest {

// How the busy processes run.
struct busyload {
  int nice = 0;          // how much higher their nice value is than this process's (0: the
                         // same; 19: work that gives way to nearly everything; the system
                         // holds it at 19 at most)
  bool idle = false;     // of the idle class (SCHED_IDLE), which gives way to every other task
                         // of its group
  bool session = false;  // all in a session of their own (setsid), as a batch of another login
                         // session is, which the kernel's automatic grouping makes a task group
                         // of its own: its work takes the group's share whatever its nice value
                         // or class
  bool sessioneach = false;  // each in a session of its own, as the jobs of many logins are
  int sleepers = 0;      // threads that sleep until the record ends, beside the busy processes,
                         // in processes of this process's session (1000 threads each)
};

struct busymachine {
  std::vector<pid_t> processes;  // the busy processes, or for a load in a session of its own
                                 // the leader of that session, which started them
  int started = 0;               // the busy processes started

  // Starts count of them, running as load says.
  explicit busymachine(int count, busyload load = {});
  ~busymachine();  // ends them
  busymachine(const busymachine&) = delete;
  busymachine& operator=(const busymachine&) = delete;
};

}  // namespace tvxtest
