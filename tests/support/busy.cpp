// Busy processes; see busy.h.
#include "support/busy.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvxtest {

busymachine::busymachine(int count, busyload load) {
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      // Ends with the test process, should the test end without ending it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (load.session) ::setsid();
      if (load.nice != 0) ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + load.nice);
      if (load.idle) {
        const sched_param none{};
        ::sched_setscheduler(0, SCHED_IDLE, &none);
      }
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    processes.push_back(pid);
  }
}

busymachine::~busymachine() {
  for (pid_t p : processes) ::kill(p, SIGKILL);
  for (pid_t p : processes) ::waitpid(p, nullptr, 0);
}

}  // namespace tvxtest
