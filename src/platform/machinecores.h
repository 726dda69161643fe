// What the machine gives a process when it starts: the processors it may use (its affinity
// mask, cut to the CPU quota of its control group) and the work of other processes that
// would not give way to it.
//
// A task that would give way is one the kernel's scheduler runs only when nothing of higher
// priority wants its processor: a task of the idle class, or one at a higher nice value than
// this process's own (a normal-priority run takes about 28 times the share of a task at nice
// 15, and some 70 times that of one at nice 19). Such work leaves its processors to the run,
// so it is not counted as busy. The tasks are read from the system's files below a root
// folder, "/" for the machine itself; tests give a folder that holds a made-up proc/ and sys/.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tvx {

// What the machine gives the process when it starts.
struct machinecores {
  int usable = 1;  // processors the process may run on: its affinity mask cut to its CPU quota
  int online = 1;  // processors of the machine
  int busy = 0;    // tasks of other processes that are running or ready to run and would not
                   // give way to this one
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
// affinity mask (always the process's own) and the least CPU quota of its control group and
// those above it (cgroup v1's cpu controller or v2's cpu.max); the busy tasks are the least
// of three looks at proc/loadavg, of which a scan of proc/<pid>/task/<tid>/stat (this process
// left out) takes those that would give way. Files that cannot be read set no limit and count
// no task.
machinecores readmachinecores(const machinesource& source = {});

}  // namespace tvx
