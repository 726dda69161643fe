// Named pipes for tests; see namedpipe.h.
#include "support/namedpipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tvxtest {

pipewriter startpipewriter(const std::string& path, const std::string& text) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the named pipe " + path);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // A reader that goes away early ends the writer through the write error, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) std::_Exit(3);
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(4);
      done += static_cast<std::size_t>(n);
    }
    std::_Exit(::close(fd) == 0 ? 0 : 5);
  }
  if (pid < 0) throw std::runtime_error("cannot start the writer of " + path);
  return {path, pid};
}

bool endpipewriter(const pipewriter& w) {
  int wstatus = 0;
  pid_t got = 0;
  // A writer still running waits for a reader (or is about to end). Opening and closing the
  // reading end lets a waiting open return and makes the writer's next write fail.
  while ((got = ::waitpid(w.pid, &wstatus, WNOHANG)) == 0) {
    int fd = ::open(w.path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    ::usleep(1000);
  }
  return got == w.pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

}  // namespace tvxtest
