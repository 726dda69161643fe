// What the process puts in place before the run begins; see startup.h.
#include "run/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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

}  // namespace tvx
