// What the process puts in place before the run begins; see startup.h.
#include "run/startup.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/stops.h"

namespace tvx {

void guardstandardstreams() {
  // The descriptors below fd are open by the time fd is looked at, so open() gives fd.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", O_RDWR) < 0) iofailfile("open", "null device", "/dev/null", errno);
  }
}

void ignorefilesizesignal() { std::signal(SIGXFSZ, SIG_IGN); }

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
