// What the process puts in place before the run begins; see startup.h.
#include "run/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/channels.h"
#include "platform/stops.h"

namespace tvx {

namespace {

// The signals by which an end is asked from outside, or told by a limit of processor time.
constexpr int endingsignals[] = {SIGTERM, SIGINT, SIGHUP, SIGXCPU};

// Keeps the end of the process from writing a core file: the soft limit of a core file's size
// is set to 0, which stops the core file that the system writes itself, and the process is
// made one that leaves no core, which also stops a core piped to a collecting program (the
// system's core pattern may name one, and such a core is not bound by the limit).
void leavenocore() {
  struct rlimit core {};
  if (::getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &core);
  }
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

// The handler of SIGTERM, SIGINT, SIGHUP and SIGXCPU: removes the temporary report files and raises
// the signal again. It was reset to its default action as the handler began (SA_RESETHAND)
// and is blocked until the handler returns, when it ends the process. The default action of
// SIGXCPU also writes a core file where core files are allowed (ulimit -c): a run ended by a
// limit of processor time leaves none, as the others do not.
extern "C" void endbysignal(int signal) {
  io::removetemporaryreports();
  leavenocore();
  ::raise(signal);
}

}  // namespace

void guardstandardstreams() {
  // The descriptors below fd are open by the time fd is looked at, so open() gives fd.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", O_RDWR) < 0) iofailfile("open", "null device", "/dev/null", errno);
  }
}

void handlesignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction ending {};
  ending.sa_handler = endbysignal;
  ending.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&ending.sa_mask);
  for (int signal : endingsignals) sigaddset(&ending.sa_mask, signal);
  for (int signal : endingsignals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &ending, nullptr);
  }
}

void boundmemorypools() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_ARENA_MAX") != nullptr ||
      (tunables != nullptr && std::strstr(tunables, "glibc.malloc.arena_max") != nullptr))
    return;
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace tvx
