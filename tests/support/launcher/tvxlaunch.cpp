// The tests' starter of a program: `tvxlaunch FD PROGRAM ARGS...` runs PROGRAM with ARGS as
// its child (with this process's environment, descriptors, limits and signal dispositions),
// waits for it and writes to descriptor FD, a pipe that the test reads, one line
// "WSTATUS PEAKKB": the child's wait status and its peak resident size in kilobytes.
//
// Why a starter: Linux keeps the larger of the old and the new image's peak across exec, and
// a forked child starts with a copy of its parent's resident pages, so the peak of a program
// started straight from a test process counts the test process's own (tens of megabytes once
// many tests have run). This process is small, so the peak of a child it forks is the
// program's own.
//
// Exit status 0 when the line was written; 126 when no child could be started or the line
// not written, 127 for bad arguments. The child ends with 123 when PROGRAM cannot be started,
// as the tests' children do.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 127;
  char* end = nullptr;
  const long fd = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || fd < 0) return 127;
  // The program does not inherit the pipe: its reader sees the end of it once this process ends.
  if (::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) return 127;
  const pid_t pid = ::fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    ::execv(argv[2], argv + 2);
    ::_exit(123);
  }
  int wstatus = 0;
  struct rusage usage {};
  while (::wait4(pid, &wstatus, 0, &usage) < 0)
    if (errno != EINTR) return 126;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%d %ld\n", wstatus, usage.ru_maxrss);
  return ::write(static_cast<int>(fd), line, static_cast<std::size_t>(n)) == n ? 0 : 126;
}
