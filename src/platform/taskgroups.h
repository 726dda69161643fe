// The task group in which the kernel's scheduler weighs a process against others.
//
// The scheduler shares the processors first among task groups, each by its group's weight,
// and only then among the tasks of one group by their nice values and scheduling classes. So
// a task at nice 19, or of the idle class, gives way only to tasks of its own group: work of
// another group takes its group's share whatever its nice value. A process's group is its
// control group of the cpu controller (cgroup v1's cpu hierarchy, or under cgroup v2 the
// nearest of its group and those above it in which the cpu controller is enabled); a process
// in the root group is, when the kernel groups tasks automatically
// (kernel.sched_autogroup_enabled = 1, as most distributions set it), in the automatic group
// of its session (proc/<pid>/autogroup: every `setsid`, login or terminal starts one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// A line of a proc/<pid>/cgroup file, "hierarchy-ID:controllers:path": the controllers
// separated by commas (none on cgroup v2's line) and the group's path.
struct cgroupline {
  std::string_view controllers;
  std::string_view path;
};

// The lines of the text of a proc/<pid>/cgroup file, in order; lines of another form are
// left out.
std::vector<cgroupline> cgrouplines(std::string_view cgroup);

// True when a line's controllers name the cpu controller (cgroup v1).
bool namescpu(std::string_view controllers);

// The cpu control group of a process from the text of its proc/<pid>/cgroup file, with the
// mount of the control groups at cgroupmount (sys/fs/cgroup below the root): "v1:<path>" for
// cgroup v1's cpu hierarchy, "v2:<path>" for the nearest group with the cpu controller under
// cgroup v2 (a path whose folder cannot be read is taken as it is), "v2:/" without either;
// empty when the text holds no line of a control group.
std::string cpugroup(std::string_view cgroup, const std::string& cgroupmount);

// True when the kernel groups the tasks of the root control group by session, as the file
// proc/sys/kernel/sched_autogroup_enabled below root says.
bool autogroupson(const std::string& root);

// The task group of the process whose folder is procdir (proc/<pid>, or proc/self), below
// root: its cpu control group, and for the root group under automatic grouping also its
// session's group ("v1:/ /autogroup-4"). Two processes are weighed in one group when their
// texts are the same; empty when it cannot be told (a file that cannot be read).
std::string taskgroup(const std::string& root, const std::string& procdir, bool autogroups);

}  // namespace tvx
