// What the machine gives a process when it starts; see machinecores.h.
#include "platform/machinecores.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpushares.h"
#include "platform/cpusets.h"
#include "platform/procfiles.h"
#include "platform/taskgroups.h"
#include "platform/taskscan.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// The processors of the affinity mask of the process, as the system gives it; empty when it
// cannot be read.
cpuset systemaffinity() {
  for (int size = 1024; size <= (1 << 16); size *= 4) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) return {};
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    cpuset mask;
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    for (int n = 0; read && n < size; ++n)
      if (CPU_ISSET_S(n, bytes, set)) addcpu(mask, n);
    CPU_FREE(set);
    if (read) return mask;
  }
  return {};
}

// The processors of the process's affinity mask: proc/self/status below root, else the
// system's answer.
cpuset ownmask(const std::string& root) {
  const cpuset listed = cpulist(statusvalue(filetext(underroot(root, "proc/self/status")), "Cpus_allowed_list"));
  return cpucount(listed) > 0 ? listed : systemaffinity();
}

// The processors online, from sys/devices/system/cpu/online below root, else as many as the
// system counts, numbered from 0.
cpuset onlinecpus(const std::string& root) {
  const cpuset listed = cpulist(filetext(underroot(root, "sys/devices/system/cpu/online")));
  if (cpucount(listed) > 0) return listed;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return firstcpus(online > 0 ? static_cast<int>(std::min<long>(online, 65536)) : 1);
}

// The smaller of two quotas in processors, where 0 sets no limit.
int leastquota(int a, int b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// The smallest CPU quota of the control group at path and those above it, in the folder
// mount of a controller: limitfile names the quota file, periodfile the period file (empty
// when the quota file holds both). 0 when none sets one. A container may see its own group
// as the root of the mount while the path names it as the host does, so the walk goes on
// to the root also past folders that do not exist.
int groupquota(const std::string& mount, std::string path, const char* limitfile, const char* periodfile) {
  int least = 0;
  for (;;) {
    const std::string dir = mount + path;
    const std::string limit = filetext(dir + "/" + limitfile);
    if (!limit.empty()) {
      least = leastquota(least, *periodfile ? quotaprocessors(limit, trimspace(filetext(dir + "/" + periodfile)))
                                            : quotaprocessors(limit, {}));
    }
    if (path.empty() || path == "/") return least;
    const std::size_t slash = path.find_last_of('/');
    path.resize(slash == std::string::npos ? 0 : slash);
  }
}

// The processors the CPU quota of the process's control group allows; 0 when none is set.
// Each line of proc/self/cgroup is "hierarchy-ID:controllers:path": cgroup v2's line has no
// controllers and its limit is cpu.max; of v1's, only the line of the cpu controller counts.
int cgroupprocessors(const std::string& root) {
  const std::string groups = filetext(underroot(root, "proc/self/cgroup"));
  const std::string mount = underroot(root, "sys/fs/cgroup");
  int least = 0;
  for (const cgroupline& line : cgrouplines(groups)) {
    if (line.controllers.empty())
      least = leastquota(least, groupquota(mount, std::string(line.path), "cpu.max", ""));
    else if (namescpu(line.controllers))
      least = leastquota(least, groupquota(mount + "/cpu", std::string(line.path), "cpu.cfs_quota_us", "cpu.cfs_period_us"));
  }
  return least;
}

// True for a task of a real-time class, which takes its processor before any task group's.
bool realtime(const taskstate& t) {
  return t.policy == policy_fifo || t.policy == policy_rr || t.policy == policy_deadline;
}

// True when task t gives way to a process in the state self if it shares the process's task
// group: it is of the idle class, or at a higher nice value. A real-time task never gives way,
// and no task to a process of the idle class (an idle-class task shares with it as an equal).
bool yieldsingroup(const taskstate& t, const taskstate& self) {
  if (realtime(t) || self.policy == policy_idle) return false;
  return t.policy == policy_idle || t.nice > self.nice;
}

// What the counting knows of the process it counts for.
struct countfor {
  std::string root;                 // below which the system's files are read
  taskstate self;                   // its pid, nice value and scheduling class
  taskgroup group;                  // its task group; no name when it cannot be told
  std::vector<std::string> levels;  // the levels of its group (taskgroups.h)
  bool autogroups = false;          // the kernel groups the root group's tasks by session
  bool everytaskwhole = false;      // its group cannot be told, or it is of the idle class
  cpuset mask;                      // the online processors of its affinity mask
  cpuset online;                    // the processors online
};

// Tasks that would not give way, by where they may run: only on processors of the mask, or
// on those and others (or where they may run cannot be read).
struct reachcount {
  double inside = 0;
  double both = 0;
};

// A task group, or a task, beside the process's own group at one of its levels, and its
// runnable tasks.
struct besidegroup {
  std::size_t level = 0;  // the level of the process's group whose parent it shares;
                          // countfor::levels.size() for a group below the process's own
  int weight = 1024;
  reachcount tasks;
};

// The runnable tasks counted, and the files read for them.
struct taskcount {
  reachcount whole;     // take a processor whole: real-time tasks, tasks whose group cannot be
                        // read, every task when countfor::everytaskwhole
  reachcount own;       // of the process's own group, and would not give way
  std::map<std::string, besidegroup> beside;  // of other groups, by the group (or task) where
                                              // they meet the process's levels
  int outside = 0;      // of any of these, those that may run only outside the mask
  int files = 0;        // files read for them
  std::map<std::string, taskgroup> groups;  // the task groups read, by their process's folder
};

// Where a runnable task may run, from its status file in taskdir when the process may not
// use every processor online: adds it to r, or to c.outside when it may run only outside
// the mask.
void addbyreach(const std::string& taskdir, const countfor& f, reachcount& r, taskcount& c) {
  if (cpucount(f.mask) == cpucount(f.online)) {  // every processor is the process's
    ++r.inside;
    return;
  }
  ++c.files;
  const cpuset allowed = cpulist(statusvalue(filetext(taskdir + "/status"), "Cpus_allowed_list"));
  const int anywhere = sharedcpus(allowed, f.online), there = sharedcpus(allowed, f.mask);
  if (anywhere > 0 && there == 0)
    ++c.outside;
  else if (anywhere > 0 && there == anywhere)
    ++r.inside;
  else
    ++r.both;
}

// Adds runnable task t to c: whole, of the process's own group (unless it gives way), or
// beside it at the level where its group meets the process's. The task group of t's process
// is read once for all of its tasks, which do not come together (the scan finds every
// process's first thread before any other). Past mosttaskfiles files a task counts whole,
// wherever it may run.
void counttask(const runnabletask& t, const countfor& f, taskcount& c) {
  if (c.files >= mosttaskfiles) {
    ++c.whole.both;
    return;
  }
  if (realtime(t.state) || f.everytaskwhole) return addbyreach(t.taskdir, f, c.whole, c);
  auto [known, toread] = c.groups.try_emplace(t.processdir);
  if (toread) {
    known->second = readtaskgroup(f.root, t.processdir, f.autogroups);
    c.files += 2;
  }
  const taskgroup& group = known->second;
  if (group.name.empty()) return addbyreach(t.taskdir, f, c.whole, c);
  if (group.name == f.group.name) {
    if (!yieldsingroup(t.state, f.self)) addbyreach(t.taskdir, f, c.own, c);
    return;
  }
  // The first level where the task's group parts from the process's: a group beside the
  // process's own or its ancestor there (or below its own), or, for a task of an ancestor's
  // group, the task itself beside the ancestor's child.
  const std::vector<std::string> levels = grouplevels(group.name);
  std::size_t level = 0;
  while (level < levels.size() && level < f.levels.size() && levels[level] == f.levels[level]) ++level;
  const bool ofancestor = level == levels.size();
  const std::string name = ofancestor ? "task " + std::to_string(t.state.pid) : levels[level];
  auto [at, added] = c.beside.try_emplace(name);
  if (added) {
    at->second.level = level;
    at->second.weight = !ofancestor                     ? groupweight(f.root, name, group.autogroupnice)
                        : t.state.policy == policy_idle ? idleweight
                                                        : niceweight(static_cast<int>(t.state.nice));
  }
  addbyreach(t.taskdir, f, at->second.tasks, c);
}

// The process's own pid, nice value and scheduling class, from proc/self/stat below root, or
// from the system when that cannot be read.
taskstate ownstate(const std::string& root) {
  taskstate self;
  std::string text;
  if (readsmallfile(underroot(root, "proc/self/stat"), text) && readtaskstat(text, self)) return self;
  self.pid = ::getpid();
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  self.nice = errno == 0 ? nice : 0;
  self.policy = std::max(::sched_getscheduler(0), 0);
  return self;
}

// The processors of the mask that the tasks of c, and unseen runnable tasks that the scan
// did not read, keep from this process (others: the online processors outside the mask). A
// task that may run on both takes the processors outside first, as far as those that may
// run only outside leave them room, and of those that find none each counts in part on the
// mask. Tasks counted whole take their processors first; the rest of the mask is shared
// among the process's group and the others by their weights (cpushares.h), and in its group
// its tasks that do not give way take theirs. A part of a processor short of a whole one
// keeps the processor.
int busyonmask(const taskcount& c, int unseen, int others, const countfor& f) {
  double both = c.whole.both + unseen + c.own.both;
  for (const auto& [name, group] : c.beside) both += group.tasks.both;
  const double room = std::max(others - c.outside, 0);
  const double onmaskpart = both > 0 ? std::max(both - room, 0.0) / both : 0;
  const auto onmask = [&](const reachcount& r) { return r.inside + onmaskpart * r.both; };
  const int allowed = cpucount(f.mask);
  std::vector<sharelevel> path(f.levels.size());
  for (std::size_t level = 0; level < f.levels.size(); ++level)
    path[level].pathweight = groupweight(f.root, f.levels[level], f.group.autogroupnice);
  std::vector<sharer> ownchildren;
  for (const auto& [name, group] : c.beside) {
    const sharer s{static_cast<double>(group.weight), onmask(group.tasks)};
    (group.level < path.size() ? path[group.level].beside : ownchildren).push_back(s);
  }
  const double capacity = allowed - onmask(c.whole) - onmaskpart * unseen;
  const double threads = threadroom(capacity, path, onmask(c.own), ownchildren, niceweight(static_cast<int>(f.self.nice)));
  const int free = static_cast<int>(std::clamp(std::floor(threads + 1e-9), 0.0, static_cast<double>(allowed)));
  return allowed - free;
}

// The processors of the process's mask (online ones), of online, that other work would keep
// from it. The load line is looked at three times, a pause apart, and the least count taken,
// so that a task that runs now and then is not counted as taking a processor for the whole
// run; when it counts any, a scan finds that many runnable tasks (taskscan.h; fewer when the
// load line counts fewer again meanwhile), and they are counted by their groups and where
// they may run. Runnable tasks the scan did not see (beyond its bound, or hidden from this
// process) take a processor each wherever they may run.
int busytasks(const machinesource& source, const cpuset& mask, const cpuset& online) {
  const auto runnablenow = [&] {
    std::string line = filetext(underroot(source.root, "proc/loadavg"));
    line.resize(std::min(line.find('\n'), line.size()));
    return othersrunnable(line);
  };
  int least = -1;
  for (int look = 0; look < 3 && least != 0; ++look) {
    if (look > 0) {
      if (source.betweenlooks)
        source.betweenlooks();
      else
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const int n = runnablenow();
    if (n >= 0) least = least < 0 ? n : std::min(least, n);
  }
  if (least == 0) return 0;
  countfor f;
  f.root = source.root;
  f.self = ownstate(source.root);
  f.autogroups = autogroupson(source.root);
  f.group = readtaskgroup(source.root, underroot(source.root, "proc/self"), f.autogroups);
  f.levels = grouplevels(f.group.name);
  f.everytaskwhole = f.group.name.empty() || f.self.policy == policy_idle;
  f.mask = mask;
  f.online = online;
  const taskscan scan = scanrunnable(underroot(source.root, "proc"), f.self.pid, least, runnablenow);
  taskcount c;
  for (const runnabletask& t : scan.tasks) counttask(t, f, c);
  const int others = cpucount(online) - cpucount(mask);
  if (least < 0) return busyonmask(c, 0, others, f);  // no load line: what the scan saw
  const int unseen = std::max(scan.enough - static_cast<int>(scan.tasks.size()), 0);
  return std::min(least, busyonmask(c, unseen, others, f));
}

}  // namespace

int quotaprocessors(std::string_view quota, std::string_view period) {
  quota = trimspace(quota);
  if (period.empty()) {  // "quota period" in one file
    const std::size_t blank = quota.find(' ');
    if (blank == std::string_view::npos) return 0;
    period = quota.substr(blank + 1);
    quota = quota.substr(0, blank);
  }
  std::int64_t q = 0, p = 0;  // "max" and -1 set no limit
  if (!wholenumber(quota, q) || !wholenumber(trimspace(period), p) || q <= 0 || p <= 0) return 0;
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
  std::int64_t running = 0;
  if (!wholenumber(loadavg.substr(at, slash - at), running) || running <= 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(running - 1, std::numeric_limits<int>::max()));
}

machinecores readmachinecores(const machinesource& source) {
  machinecores m;
  const cpuset online = onlinecpus(source.root);
  cpuset mask = bothcpus(ownmask(source.root), online);
  if (cpucount(mask) == 0) mask = online;  // a mask that names no processor online: it is not known
  m.allowed = cpucount(mask);
  m.usable = m.allowed;
  const int quota = cgroupprocessors(source.root);
  if (quota > 0) m.usable = std::min(m.usable, quota);
  m.busy = busytasks(source, mask, online);
  rlimit cpu{};
  m.cputimelimit = ::getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_cur != RLIM_INFINITY;
  return m;
}

}  // namespace tvx
