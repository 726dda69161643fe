// What the machine gives a process when it starts; see machinecores.h.
#include "platform/machinecores.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "platform/cpusets.h"
#include "platform/procfiles.h"
#include "platform/taskgroups.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// The whole number that text is (a sign allowed); false when it is not one or is too large.
bool wholenumber(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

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

// The scheduling classes of a task's stat line (field 41) that matter here.
constexpr std::int64_t policy_fifo = 1, policy_rr = 2, policy_idle = 5, policy_deadline = 6;

// What a task's stat line tells of it.
struct taskstate {
  std::int64_t pid = 0;
  bool running = false;       // state R: running or ready to run
  std::int64_t nice = 0;
  std::int64_t threads = 1;   // of its process
  std::int64_t policy = 0;    // scheduling class
};

// Reads a line of proc/<pid>/stat or proc/<pid>/task/<tid>/stat: "pid (name) state ..." with
// the nice value in field 19, the process's threads in field 20 and the scheduling class in
// field 41 (the name may hold blanks and parentheses, so the fields count from its last ')').
// False when the line is not one.
bool readtaskstat(std::string_view line, taskstate& t) {
  const std::size_t open = line.find(" (");
  const std::size_t close = line.rfind(") ");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  if (!wholenumber(line.substr(0, open), t.pid)) return false;
  std::string_view rest = line.substr(close + 2);
  for (int field = 3; field <= 41; ++field) {
    const std::size_t blank = rest.find(' ');
    const std::string_view value = trimspace(rest.substr(0, blank));
    if (field == 3) t.running = value == "R";
    if (field == 19 && !wholenumber(value, t.nice)) return false;
    if (field == 20 && !wholenumber(value, t.threads)) return false;
    if (field == 41) return wholenumber(value, t.policy);
    if (blank == std::string_view::npos) return false;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

// True when task t gives way to a process in the state self if it shares the process's task
// group: it is of the idle class, or at a higher nice value. A real-time task never gives way,
// and no task to a process of the idle class (an idle-class task shares with it as an equal).
bool yieldsingroup(const taskstate& t, const taskstate& self) {
  if (t.policy == policy_fifo || t.policy == policy_rr || t.policy == policy_deadline) return false;
  if (self.policy == policy_idle) return false;
  return t.policy == policy_idle || t.nice > self.nice;
}

// What a scan of the tasks knows of the process it counts them for.
struct scanfor {
  std::string root;     // below which the system's files are read
  taskstate self;       // its pid, nice value and scheduling class
  std::string group;    // its task group (taskgroups.h); empty when it cannot be told
  bool autogroups = false;  // the kernel groups the root group's tasks by session
  cpuset mask;          // the online processors of its affinity mask
  cpuset online;        // the processors online
};

// The runnable tasks a scan found, those of them that would not give way by where they may
// run, and the files it read.
struct taskcount {
  int running = 0;  // running or ready to run
  int inside = 0;   // would not give way, and may run only on processors of the mask
  int both = 0;     // would not give way, and may run on processors of the mask and on others
                    // (or where it may run cannot be read)
  int outside = 0;  // would not give way, and may run only on processors outside the mask
  int files = 0;    // files read
};

// True when name is a folder of proc/ that stands for a process or a task: digits only.
bool isid(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// Adds to c the task whose stat line is text and whose files lie in taskdir, of the process
// whose files lie in processdir; group holds that process's task group once it has been read
// (for the process's other tasks).
void counttask(const std::string& text, const std::string& taskdir, const std::string& processdir,
               std::optional<std::string>& group, const scanfor& f, taskcount& c) {
  taskstate t;
  if (!readtaskstat(text, t) || !t.running) return;
  ++c.running;
  if (yieldsingroup(t, f.self)) {
    if (!group) {
      group = taskgroup(f.root, processdir, f.autogroups);
      c.files += 2;
    }
    if (!group->empty() && *group == f.group) return;
  }
  if (cpucount(f.mask) == cpucount(f.online)) {  // every processor is the process's
    ++c.inside;
    return;
  }
  ++c.files;
  const cpuset allowed = cpulist(statusvalue(filetext(taskdir + "/status"), "Cpus_allowed_list"));
  const int anywhere = sharedcpus(allowed, f.online), there = sharedcpus(allowed, f.mask);
  if (anywhere > 0 && there == 0)
    ++c.outside;
  else if (anywhere > 0 && there == anywhere)
    ++c.inside;
  else
    ++c.both;
}

// Counts the runnable tasks of the processes below proc, but for the process f.self.pid: a
// process of one thread by its proc/<pid>/stat, one of more by each of its task files. Stops
// after mosttaskfiles files.
taskcount scantasks(const std::string& proc, const scanfor& f) {
  taskcount c;
  DIR* processes = ::opendir(proc.c_str());
  if (processes == nullptr) return c;
  std::string text;
  const std::string ownname = std::to_string(f.self.pid);
  while (const dirent* p = ::readdir(processes)) {
    if (c.files >= mosttaskfiles) break;
    if (!isid(p->d_name) || ownname == p->d_name) continue;
    const std::string process = proc + "/" + p->d_name;
    ++c.files;
    taskstate leader;
    if (!readsmallfile(process + "/stat", text) || !readtaskstat(text, leader)) continue;
    std::optional<std::string> group;
    if (leader.threads <= 1) {
      counttask(text, process, process, group, f, c);
      continue;
    }
    DIR* tasks = ::opendir((process + "/task").c_str());
    if (tasks == nullptr) continue;
    while (const dirent* t = ::readdir(tasks)) {
      if (c.files >= mosttaskfiles) break;
      if (!isid(t->d_name)) continue;
      ++c.files;
      const std::string task = process + "/task/" + t->d_name;
      if (readsmallfile(task + "/stat", text)) counttask(text, task, process, group, f, c);
    }
    ::closedir(tasks);
  }
  ::closedir(processes);
  return c;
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

// The busy tasks of c, and unseen runnable tasks that the scan did not read, that take
// processors of the mask, beside others online processors outside it: those that may run
// only there, and of those that may run on both (the unseen among them) the ones that the
// processors outside have no room for once those that may run only outside hold theirs.
int busyonmask(const taskcount& c, int unseen, int others) {
  const int room = std::max(others - c.outside, 0);
  return c.inside + std::max(c.both + unseen - room, 0);
}

// The tasks of others that would not give way to this process on the processors of its mask
// (online ones), of online. The load line is looked at three times, a pause apart, and the
// least count taken, so that a task that runs now and then is not counted as taking a
// processor for the whole run; when it counts any, one scan of the tasks takes away those
// that would give way and those that run elsewhere. Runnable tasks the scan did not see
// (beyond its bound, or hidden from this process) count as busy wherever they may run.
int busytasks(const machinesource& source, const cpuset& mask, const cpuset& online) {
  int least = -1;
  for (int look = 0; look < 3 && least != 0; ++look) {
    if (look > 0) {
      if (source.betweenlooks)
        source.betweenlooks();
      else
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::string line = filetext(underroot(source.root, "proc/loadavg"));
    line.resize(std::min(line.find('\n'), line.size()));
    const int n = othersrunnable(line);
    if (n >= 0) least = least < 0 ? n : std::min(least, n);
  }
  if (least == 0) return 0;
  scanfor f;
  f.root = source.root;
  f.self = ownstate(source.root);
  f.autogroups = autogroupson(source.root);
  f.group = taskgroup(source.root, underroot(source.root, "proc/self"), f.autogroups);
  f.mask = mask;
  f.online = online;
  const taskcount c = scantasks(underroot(source.root, "proc"), f);
  const int others = cpucount(online) - cpucount(mask);
  if (least < 0) return busyonmask(c, 0, others);  // no load line: what the scan saw
  return std::min(least, busyonmask(c, std::max(least - c.running, 0), others));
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
