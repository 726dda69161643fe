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
// of its session (proc/<pid>/autogroup: every `setsid`, login or terminal starts one); not so
// in a container of its own cgroup namespace, which sees its own group as the root.
//
// Groups nest: a control group shares its parent's processors with its siblings (and, under
// cgroup v1, with the tasks of its parent), and the automatic session groups share those of
// the root group. A group's weight is its cpu.shares (v1), its cpu.weight (v2) or its
// session's nice value (cpushares.h).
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

// A process's task group: its cpu control group ("v1:/slurm/job7", "v2:/user.slice"), and
// for the root group under automatic grouping its session's group ("v1:/ /autogroup-4"). Two
// processes are weighed in one group when their names are the same.
struct taskgroup {
  std::string name;        // empty when it cannot be told (a file that cannot be read)
  int autogroupnice = 0;   // the nice value of its session's automatic group
};

// The task group of the process whose folder is procdir (proc/<pid>, or proc/self), below
// root, from its cgroup file and, for the root group under automatic grouping, its autogroup
// file ("/autogroup-4 nice 0").
taskgroup readtaskgroup(const std::string& root, const std::string& procdir, bool autogroups);

// The levels of the group name: the groups from the top one below the root down to the group
// itself, in order ("v1:/a", "v1:/a/b" for "v1:/a/b"); none for the root group.
std::vector<std::string> grouplevels(const std::string& name);

// The weight of the group level (one of grouplevels'), read below root: the nice value
// autogroupnice for an automatic session group; cpu.shares under cgroup v1, cpu.weight under
// v2, both below sys/fs/cgroup; the idle class's when its cpu.idle is 1. A file that cannot
// be read gives the kernel's default, 1024.
int groupweight(const std::string& root, const std::string& level, int autogroupnice);

}  // namespace tvx
