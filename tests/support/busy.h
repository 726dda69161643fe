// A machine busy with other work, for the tests and the benchmark of what a run does beside
// it: processes that each keep one processor busy for as long as the record lives (and no
// longer than the process that started them).
#pragma once

#include <sys/types.h>

#include <vector>

namespace tvxtest {

struct busymachine {
  std::vector<pid_t> processes;  // the busy processes

  explicit busymachine(int count);  // starts count of them
  ~busymachine();                   // ends them
  busymachine(const busymachine&) = delete;
  busymachine& operator=(const busymachine&) = delete;
};

}  // namespace tvxtest
