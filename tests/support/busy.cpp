// Busy processes; see busy.h.
#include "support/busy.h"

#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace tvxtest {

namespace {

// Makes the calling process, a new child, one that keeps a processor busy as load says, until
// it is killed (or its parent ends).
[[noreturn]] void spin(const busyload& load) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (load.nice != 0) ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + load.nice);
  if (load.idle) {
    const sched_param none{};
    ::sched_setscheduler(0, SCHED_IDLE, &none);
  }
  volatile unsigned long spinning = 0;
  for (;;) spinning = spinning + 1;
}

// Makes the calling process, a new child, one of threads that sleep until it is killed (or
// its parent ends): threads in all, itself among them; writes a byte to ready (and closes
// it) once they are started.
[[noreturn]] void sleepthreads(int threads, int ready) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  pthread_attr_t small;
  ::pthread_attr_init(&small);
  ::pthread_attr_setstacksize(&small, PTHREAD_STACK_MIN);
  for (int t = 1; t < threads; ++t) {
    pthread_t thread;
    if (::pthread_create(&thread, &small, [](void*) -> void* {
          for (;;) ::pause();
        }, nullptr) != 0)
      break;
  }
  const char started = 1;
  if (::write(ready, &started, 1) != 1) ::_exit(1);
  ::close(ready);
  for (;;) ::pause();
}

// The threads of one process of sleepers.
constexpr int sleepersperprocess = 1000;

}  // namespace

busymachine::busymachine(int count, busyload load) {
  // The sleepers are started before the busy processes, and waited for: a thread is
  // runnable until it first sleeps.
  int ready[2];
  if (load.sleepers > 0 && ::pipe(ready) == 0) {
    int forked = 0;
    for (int left = load.sleepers; left > 0; left -= sleepersperprocess) {
      const pid_t pid = ::fork();
      if (pid < 0) break;
      if (pid == 0) {
        ::close(ready[0]);
        sleepthreads(std::min(left, sleepersperprocess), ready[1]);
      }
      processes.push_back(pid);
      ++forked;
    }
    ::close(ready[1]);
    char started = 0;
    for (int k = 0; k < forked && ::read(ready[0], &started, 1) == 1; ++k) {
    }
    ::close(ready[0]);
  }
  if (count <= 0) return;
  if (load.session) {
    // A leader in a new session starts them all and waits; they end with it.
    const pid_t leader = ::fork();
    if (leader < 0) return;
    if (leader == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::setsid();
      for (int i = 0; i < count; ++i)
        if (::fork() == 0) spin(load);
      for (;;) ::pause();
    }
    processes.push_back(leader);
    started = count;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      if (load.sessioneach) ::setsid();
      spin(load);
    }
    processes.push_back(pid);
    ++started;
  }
}

busymachine::~busymachine() {
  // A session's leader leads the process group of its busy processes too.
  for (pid_t p : processes) ::kill(::getpgid(p) == p ? -p : p, SIGKILL);
  for (pid_t p : processes) ::waitpid(p, nullptr, 0);
}

}  // namespace tvxtest
