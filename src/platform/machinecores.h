// What the machine gives a process when it starts: the processors it may use (its affinity
// mask, cut to the CPU quota of its control group) and the work of other tasks that would
// not give way to it there.
//
// A task gives way to the process only where the kernel's scheduler makes it: the scheduler
// shares the processors among task groups first (taskgroups.h: control groups, and under
// automatic grouping the sessions), and only within one group by nice value and scheduling
// class. So a task of the process's own group gives way when it is of the idle class, or at a
// higher nice value than the process's own (a normal-priority run takes about 28 times the
// share of a task at nice 15, and some 70 times that of one at nice 19); every other task
// takes its share, whatever its nice value: another session's batch jobs at nice 19 take
// their session's half of the machine. A process of the idle class itself gives way to every
// task, so every task counts for it. Such work is counted on the processors the process may
// use: a task allowed only on other processors takes none of them, and one allowed on both
// is taken to run on the others as far as they have room. The tasks are read from the
// system's files below a root folder, "/" for the machine itself; tests give a folder that
// holds a made-up proc/ and sys/.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tvx {

// What the machine gives the process when it starts.
struct machinecores {
  int usable = 1;   // processors the process may run on: its affinity mask cut to its CPU quota
  int allowed = 1;  // processors of its affinity mask (online ones)
  int busy = 0;     // tasks of others that are running or ready to run, would not give way to
                    // this process and take processors of its affinity mask
  bool cputimelimit = false;  // the process has a soft limit of processor time (RLIMIT_CPU)
};

// Where the machine is read, and what happens between two looks at its load.
struct machinesource {
  std::string root = "/";             // the folder that holds proc/ and sys/
  std::function<void()> betweenlooks;  // empty: a pause of half a millisecond
};

// The most task files one reading of the machine looks at. A scan of every task costs some
// 10-20 microseconds a task on a virtual machine; tasks beyond this many are not read, and the
// runnable tasks that the scan did not see count as busy.
constexpr int mosttaskfiles = 1024;

// The quota of a control group's CPU limit, from the text of its cpu.max file ("max 100000"
// or "200000 100000") or of its cpu.cfs_quota_us and cpu.cfs_period_us files: the
// processors it allows, rounded up; 0 when it sets no limit or cannot be read.
int quotaprocessors(std::string_view quota, std::string_view period);

// The tasks of other processes that are running or ready to run, from the text of
// /proc/loadavg ("0.50 0.40 0.30 3/512 1234": 3 tasks, this one among them); -1 when it
// cannot be read.
int othersrunnable(std::string_view loadavg);

// The machine as the process finds it, read below source.root: the processors of its
// affinity mask (proc/self/status, else the system's own answer) among those online
// (sys/devices/system/cpu/online), the least CPU quota of its control group and those above
// it (cgroup v1's cpu controller or v2's cpu.max), and the busy tasks: the least of three
// looks at proc/loadavg, of which a scan of proc/<pid>/task/<tid>/stat (this process left
// out) takes those that give way (by their task group, proc/<pid>/cgroup and autogroup) and
// those that may run only elsewhere (their status file's Cpus_allowed_list). Files that cannot
// be read set no limit, and a task whose group cannot be read does not give way. Whether the
// process has a limit of processor time is the system's answer for the process itself.
machinecores readmachinecores(const machinesource& source = {});

}  // namespace tvx
