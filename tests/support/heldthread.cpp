// A worker thread held still; see heldthread.h.
#include "support/heldthread.h"

#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/procfiles.h"

namespace tvxtest {

namespace {

// The threads of process pid, its first among them.
std::vector<pid_t> threadsof(pid_t pid) {
  std::vector<pid_t> tids;
  DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return tids;
  while (const dirent* e = ::readdir(dir))
    if (e->d_name[0] >= '0' && e->d_name[0] <= '9') tids.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
  ::closedir(dir);
  return tids;
}

// The folder of thread tid of process pid below /proc.
std::string taskdir(pid_t pid, pid_t tid) { return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid); }

// True when thread tid of pid is running or ready to run (state R of its stat line).
bool running(pid_t pid, pid_t tid) {
  const std::string text = tvx::filetext(taskdir(pid, tid) + "/stat");
  const std::size_t close = text.rfind(") ");
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'R';
}

// The processor time of thread tid of pid so far, in seconds (its schedstat file, in
// nanoseconds); -1 when it has gone.
double cpuof(pid_t pid, pid_t tid) {
  const std::string text = tvx::filetext(taskdir(pid, tid) + "/schedstat");
  return text.empty() ? -1 : std::strtod(text.c_str(), nullptr) * 1e-9;
}

}  // namespace

holdfigures holdworker(pid_t pid, double seconds) {
  holdfigures h;
  const std::vector<pid_t> tids = threadsof(pid);
  pid_t held = 0;
  for (pid_t tid : tids)
    if (tid != pid && running(pid, tid)) {
      held = tid;
      h.working = true;
      break;
    }
  for (pid_t tid : tids)
    if (held == 0 && tid != pid) held = tid;
  if (held == 0 || ::ptrace(PTRACE_SEIZE, held, nullptr, nullptr) != 0) return h;
  int status = 0;
  if (::ptrace(PTRACE_INTERRUPT, held, nullptr, nullptr) != 0 || ::waitpid(held, &status, __WALL) != held) {
    ::ptrace(PTRACE_DETACH, held, nullptr, nullptr);
    return h;
  }
  h.held = true;
  // The other threads' processor time; -1 once one of them has gone (the run has ended: the
  // held thread held up nothing, and the sampling stops).
  const auto others = [&] {
    double cpu = 0;
    for (pid_t tid : tids) {
      if (tid == held) continue;
      const double t = cpuof(pid, tid);
      if (t < 0) return -1.0;
      cpu += t;
    }
    return cpu;
  };
  constexpr double interval = 0.1;
  double before = others(), first = -1;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1; k * interval <= seconds + 1e-9 && before >= 0; ++k) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(k * interval));
    const double now = others(), used = now - before;
    before = now;
    if (now < 0) break;
    if (first < 0) first = used;
    if (used < 0.5 * first) {
      h.waited += interval;
      h.waitcpu += used;
    }
  }
  std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
  ::ptrace(PTRACE_DETACH, held, nullptr, nullptr);
  return h;
}

}  // namespace tvxtest
