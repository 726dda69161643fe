// What the process puts in place before the run begins; see startup.h.
#include "run/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/stops.h"

namespace tvx {

namespace {

std::terminate_handler formerhandler = nullptr;

// The terminate handler: the memory failure for a std::bad_alloc, otherwise the handler
// that was in place before.
[[noreturn]] void endunhandled() {
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      iofail("cannot allocate memory");
    } catch (...) {
    }
  }
  if (formerhandler != nullptr) formerhandler();
  std::abort();
}

}  // namespace

void guardstandardstreams() {
  // The descriptors below fd are open by the time fd is looked at, so open() gives fd.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", O_RDWR) < 0) iofailfile("open", "null device", "/dev/null", errno);
  }
}

void endfailedallocations() {
  std::terminate_handler previous = std::set_terminate(endunhandled);
  if (previous != endunhandled) formerhandler = previous;
}

}  // namespace tvx
