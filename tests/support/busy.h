// A machine busy with other work, for the tests and the benchmark of what a run does beside
// it: processes that each keep one processor busy for as long as the record lives (and no
// longer than the process that started them), at this process's priority or below it.
#pragma once

#include <sys/types.h>

#include <vector>

namespace tvxtest {

struct busymachine {
  std::vector<pid_t> processes;  // the busy processes

  // Starts count of them, at a nice value higher than this process's by nice (0: the same;
  // 19: work that gives way to nearly everything; the system holds it at 19 at most).
  explicit busymachine(int count, int nice = 0);
  ~busymachine();  // ends them
  busymachine(const busymachine&) = delete;
  busymachine& operator=(const busymachine&) = delete;
};

}  // namespace tvxtest
