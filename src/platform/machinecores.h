// What the machine gives a process when it starts: the processors it may use (its affinity
// mask, cut to the CPU quota of its control group) and those of them that other work would
// keep from it.
//
// The kernel's scheduler shares the processors first among task groups (taskgroups.h:
// control groups, and under automatic grouping the sessions), each by its weight whatever
// its number of tasks, and only within one group by nice value and scheduling class
// (cpushares.h). So another group's runnable tasks keep from the process no more than their
// group's share of its processors beside the process's own group and every other group
// that has work (a group that needs less than its share leaves the rest to the others):
// beside another session's 16 busy tasks it keeps half of 8 processors, beside 16 sessions
// of one busy task each nearly all of them. Within the process's own group a task keeps a
// processor whole unless it gives way: it is of the idle class, or at a higher nice value
// than the process's own (a normal-priority run takes about 28 times the share of a task at
// nice 15, and some 70 times that of one at nice 19). A real-time task keeps its processor
// whatever its group, and so does a task whose group cannot be read; for a process of the
// idle class, or one whose own group cannot be read, every runnable task keeps a processor.
// All of this is counted on the processors the process may use: a task allowed only on
// other processors keeps none of them, and one allowed on both is taken to run on the
// others as far as they have room. The tasks are read from the system's files below a root
// folder, "/" for the machine itself; tests give a folder that holds a made-up proc/ and
// sys/.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tvx {

// What the machine gives the process when it starts.
struct machinecores {
  int usable = 1;   // processors the process may run on: its affinity mask cut to its CPU quota
  int allowed = 1;  // processors of its affinity mask (online ones)
  int busy = 0;     // processors of its affinity mask that other work would keep from it (no
                    // more than the tasks of others that are running or ready to run)
  bool cputimelimit = false;  // the process has a soft limit of processor time (RLIMIT_CPU)
};

// Where the machine is read, and what happens between two looks at its load.
struct machinesource {
  std::string root = "/";             // the folder that holds proc/ and sys/
  std::function<void()> betweenlooks;  // empty: a pause of half a millisecond
};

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
// it (cgroup v1's cpu controller or v2's cpu.max), and the processors others keep: of the
// runnable tasks, as many as the least of three looks at proc/loadavg counts are found
// (taskscan.h, this process left out) and weighed by their task groups (proc/<pid>/cgroup
// and autogroup; the groups' weights below sys/fs/cgroup) and where they may run (their
// status file's Cpus_allowed_list). Files that cannot be read set no limit, and a task
// whose group cannot be read keeps a processor. Whether the process has a limit of
// processor time is the system's answer for the process itself.
machinecores readmachinecores(const machinesource& source = {});

}  // namespace tvx
