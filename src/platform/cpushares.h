// How the kernel's scheduler divides processors among task groups (taskgroups.h), as the
// thread plan reckons it. Each group's processors are divided among what runs in it (its
// tasks and the groups below it) by their weights, whatever the number of tasks of each:
// a group of 16 busy tasks beside a group of 1 at the same weight gets half of two cores,
// not 16 seventeenths. What cannot use its part (a group of fewer runnable tasks than its
// share of processors) leaves the rest to the others: water-filling. A task uses one
// processor at the most.
//
// Weights are the kernel's: 1024 for a task or an automatic session group at nice 0, some
// 1.25 times less for each step of nice up (15 at nice 19), 3 for the idle class (a task of
// SCHED_IDLE, a control group with cpu.idle set); cgroup v1's cpu.shares is the weight itself
// (1024 by default), cgroup v2's cpu.weight a hundredth of it (100 by default).
#pragma once

#include <vector>

namespace tvx {

// The weight of a task, or of an automatic session group, at nice value nice (held to the
// system's range, -20 to 19).
int niceweight(int nice);

// The weight of the idle class.
constexpr int idleweight = 3;

// The weight of a cgroup v2 cpu.weight value (1 to 10000: 100 gives 1024), rounded as the
// kernel rounds it; values outside the range are held to it.
int cgroupv2weight(long long value);

// What shares a level's processors with the program's own group or its ancestor there: a
// task group (all of its runnable tasks below it) or a lone task.
struct sharer {
  double weight = 1024;
  double demand = 0;  // processors it could use: its runnable tasks (a part of one for a task
                      // that may also run outside the program's processors)
};

// One level of the groups above the program: the weight there of the program's group or
// of its ancestor at that level, and what shares that level's processors with it.
struct sharelevel {
  double pathweight = 1024;
  std::vector<sharer> beside;
};

// The processors that a claimant of weight weight, which could use them all, gets of
// capacity beside others: each of them takes its weight's part, or its demand when that is
// less, the part it leaves going to the rest by their weights. 0 when capacity is not
// above 0.
double openshare(double capacity, double weight, const std::vector<sharer>& beside);

// The processors of capacity (those of the program's affinity mask that no task takes
// whole) that the program's threads may take with a whole processor each. path runs from
// the top level down to the one where the program's own group shares its parent's
// processors (empty when its group is the top one); in its own group, ownbusy processors are
// taken by its tasks that do not give way, and ownchildren are the groups below it, each of
// which gets as much as a task of threadweight (the weight of one of the program's threads)
// leaves it. May be below 1 or 0 when other work takes the processors.
double threadroom(double capacity, const std::vector<sharelevel>& path, double ownbusy,
                  const std::vector<sharer>& ownchildren, double threadweight);

}  // namespace tvx
