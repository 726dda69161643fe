// How many threads a run starts; see threadplan.h.
#include "platform/threadplan.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

namespace tvx {

namespace {

// text without the blanks around it.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// True when text is word in any case.
bool sameword(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A positive whole number of decimal digits, held at the largest 64-bit value when larger; 0
// for anything else.
std::int64_t positivenumber(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    value = value > (std::numeric_limits<std::int64_t>::max() - digit) / 10 ? std::numeric_limits<std::int64_t>::max()
                                                                            : value * 10 + digit;
  }
  return value;
}

// The first number of a list of positive numbers separated by commas; 0 when any of them is
// not one.
std::int64_t firstoflist(std::string_view text) {
  std::int64_t first = 0;
  for (bool head = true;; head = false) {
    const std::size_t comma = text.find(',');
    const std::int64_t n = positivenumber(text.substr(0, comma));
    if (n == 0) return 0;
    if (head) first = n;
    if (comma == std::string_view::npos) return first;
    text.remove_prefix(comma + 1);
  }
}

// The whole of a small file; empty when it cannot be read.
std::string filetext(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line of text.
std::string_view firstline(std::string_view text) { return text.substr(0, text.find('\n')); }

// The processors of the affinity mask of the process; 0 when it cannot be read.
int affinityprocessors() {
  for (int size = 1024; size <= (1 << 16); size *= 4) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return count;
  }
  return 0;
}

// The smaller of two quotas in processors, where 0 sets no limit.
int leastquota(int a, int b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// The smallest CPU quota of the control group at path and those above it, in the folder
// mount of a controller: limitfile names the quota file, periodfile the period file (empty
// when the quota file holds both). 0 when none sets one.
int groupquota(const std::string& mount, std::string path, const char* limitfile, const char* periodfile) {
  int least = 0;
  for (;;) {
    const std::string dir = mount + path;
    const std::string limit = filetext(dir + "/" + limitfile);
    if (!limit.empty()) {
      least = leastquota(least, *periodfile ? quotaprocessors(limit, trimmed(filetext(dir + "/" + periodfile)))
                                            : quotaprocessors(limit, {}));
    }
    if (path.empty() || path == "/") return least;
    const std::size_t slash = path.find_last_of('/');
    path.resize(slash == std::string::npos ? 0 : slash);
  }
}

// The processors the CPU quota of the process's control group allows; 0 when none is set.
int cgroupprocessors() {
  const std::string groups = filetext("/proc/self/cgroup");
  int least = 0;
  std::size_t at = 0;
  while (at < groups.size()) {
    const std::size_t end = std::min(groups.find('\n', at), groups.size());
    const std::string_view line(groups.data() + at, end - at);
    at = end + 1;
    // hierarchy-ID:controllers:path
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (controllers.empty()) {
      least = leastquota(least, groupquota("/sys/fs/cgroup", path, "cpu.max", ""));
    } else {
      for (std::size_t c = 0; c <= controllers.size();) {
        const std::size_t comma = std::min(controllers.find(',', c), controllers.size());
        if (controllers.substr(c, comma - c) == "cpu")
          least = leastquota(least, groupquota("/sys/fs/cgroup/cpu", path, "cpu.cfs_quota_us", "cpu.cfs_period_us"));
        c = comma + 1;
      }
    }
  }
  return least;
}

}  // namespace

threadsettings parsethreadsettings(const char* numthreads, const char* dynamic, const char* waitpolicy) {
  threadsettings s;
  if (numthreads != nullptr) s.numthreads = firstoflist(numthreads);
  if (dynamic != nullptr) {
    const std::string_view d = trimmed(dynamic);
    s.dynamic = sameword(d, "true") ? 1 : sameword(d, "false") ? 0 : -1;
  }
  if (waitpolicy != nullptr) {
    const std::string_view w = trimmed(waitpolicy);
    s.wait = sameword(w, "active")    ? waitpolicy::active
             : sameword(w, "passive") ? waitpolicy::passive
                                      : waitpolicy::brief;
  }
  return s;
}

threadsettings readthreadsettings() {
  return parsethreadsettings(std::getenv("OMP_NUM_THREADS"), std::getenv("OMP_DYNAMIC"),
                             std::getenv("OMP_WAIT_POLICY"));
}

int quotaprocessors(std::string_view quota, std::string_view period) {
  quota = trimmed(quota);
  if (period.empty()) {  // "quota period" in one file
    const std::size_t blank = quota.find(' ');
    if (blank == std::string_view::npos) return 0;
    period = quota.substr(blank + 1);
    quota = quota.substr(0, blank);
  }
  const std::int64_t q = positivenumber(quota);  // "max" and -1 set no limit
  const std::int64_t p = positivenumber(period);
  if (q == 0 || p == 0 || q == std::numeric_limits<std::int64_t>::max()) return 0;
  const std::int64_t n = q / p + (q % p != 0 ? 1 : 0);
  return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
}

int othersrunnable(std::string_view loadavg) {
  // The fourth field: running/total.
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = loadavg.find(' ', at);
    if (at == std::string_view::npos) return -1;
    at = loadavg.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return -1;
  }
  const std::size_t slash = loadavg.find('/', at);
  if (slash == std::string_view::npos) return -1;
  const std::int64_t running = positivenumber(loadavg.substr(at, slash - at));
  if (running == 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(running - 1, std::numeric_limits<int>::max()));
}

machinecores readmachinecores() {
  machinecores m;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  m.online = online > 0 ? static_cast<int>(std::min<long>(online, std::numeric_limits<int>::max())) : 1;
  const int affinity = affinityprocessors();
  m.usable = affinity > 0 ? affinity : m.online;
  const int quota = cgroupprocessors();
  if (quota > 0) m.usable = std::min(m.usable, quota);
  // The tasks of others, the least of a few looks: a task that runs now and then is not
  // counted as taking a processor for the whole run.
  m.busy = -1;
  for (int look = 0; look < 3; ++look) {
    if (look > 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    const int n = othersrunnable(firstline(filetext("/proc/loadavg")));
    if (n >= 0) m.busy = m.busy < 0 ? n : std::min(m.busy, n);
  }
  if (m.busy < 0) m.busy = 0;
  return m;
}

threadplan planthreads(const threadsettings& user, const machinecores& machine) {
  threadplan plan;
  plan.wait = user.wait;
  const int usable = std::max(machine.usable, 1);
  const int free = std::clamp(machine.online - machine.busy, 1, usable);
  if (user.numthreads > 0) {
    plan.threads = static_cast<int>(std::min<std::int64_t>(user.numthreads, mostthreads));
    if (user.dynamic == 1)
      plan.threads = std::min(plan.threads, free);  // the user lets the run take fewer
    else
      plan.asked = user.numthreads;
  } else {
    plan.threads = std::min(user.dynamic == 0 ? usable : free, mostthreads);
  }
  return plan;
}

}  // namespace tvx
