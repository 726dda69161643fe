// The number of threads a run starts: the user's settings as the environment gives them (an
// invalid value counts as not set), the machine's processors and load as the system files
// give them, and the decision taken from both. The machine is read from made-up proc/ and
// sys/ trees: control groups of both versions with their quota on a group above the
// process's own and the files of other controllers as decoys, load lines that change from
// look to look, and task files at several nice values; and in a child pinned to one core.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/cpusets.h"
#include "platform/threadplan.h"
#include "support/run.h"

namespace tvx {
namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

// The settings of a user who asks for n threads, with OMP_DYNAMIC as dynamic says.
threadsettings asking(std::int64_t n, int dynamic = -1) {
  threadsettings s;
  s.numthreads = n;
  s.dynamic = dynamic;
  return s;
}

TEST(ThreadPlan, NumberOfThreadsIsAPositiveNumberOrAListOfThem) {
  struct numbercase {
    const char* text;  // nullptr: not set
    std::int64_t want;
    const char* wanttext;  // the number as the user is told it
  };
  const numbercase cases[] = {
      {nullptr, 0, ""},  {"", 0, ""},         {"0", 0, ""},           {"abc", 0, ""},
      {"-1", 0, ""},     {"4,x", 0, ""},      {"+4", 0, ""},          {"4 2", 0, ""},
      {"4,", 0, ""},     {",4", 0, ""},       {"1.5", 0, ""},         {"000", 0, ""},
      {"4", 4, "4"},     {" 4 ", 4, "4"},     {"4,2", 4, "4"},        {"3, 2 ,1", 3, "3"},
      {"0012", 12, "12"}, {"2147483647", 2147483647, "2147483647"},
      {"99999999999999999999", largest, "99999999999999999999"},
  };
  for (const numbercase& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("not set") : "'" + std::string(c.text) + "'");
    const threadsettings s = parsethreadsettings(c.text, nullptr, nullptr);
    EXPECT_EQ(s.numthreads, c.want);
    EXPECT_EQ(s.numthreadstext, c.wanttext);
  }
}

TEST(ThreadPlan, DynamicAndWaitPolicyAreWordsInAnyCase) {
  struct wordcase {
    const char* dynamic;
    const char* wait;
    int wantdynamic;
    waitpolicy wantwait;
  };
  const wordcase cases[] = {
      {nullptr, nullptr, -1, waitpolicy::brief},     {"true", "active", 1, waitpolicy::active},
      {" FALSE ", "Passive", 0, waitpolicy::passive}, {"yes", "spin", -1, waitpolicy::brief},
      {"", "", -1, waitpolicy::brief},               {"truely", "passive,", -1, waitpolicy::brief},
  };
  for (const wordcase& c : cases) {
    SCOPED_TRACE(std::string(c.dynamic ? c.dynamic : "unset") + " / " + (c.wait ? c.wait : "unset"));
    const threadsettings s = parsethreadsettings(nullptr, c.dynamic, c.wait);
    EXPECT_EQ(s.dynamic, c.wantdynamic);
    EXPECT_EQ(s.wait, c.wantwait);
  }
}

TEST(ThreadPlan, ControlGroupQuotaInProcessorsRoundedUp) {
  struct quotacase {
    const char* quota;
    const char* period;  // empty: the quota file holds both (cpu.max)
    int want;
  };
  const quotacase cases[] = {
      {"max 100000", "", 0},     {"200000 100000", "", 2}, {"150000 100000\n", "", 2}, {"50000 100000", "", 1},
      {"-1", "100000", 0},       {"300000", "100000", 3},  {"", "", 0},                {"200000", "", 0},
      {"x 100000", "", 0},       {"100000 0", "", 0},
  };
  for (const quotacase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.quota + "' / '" + c.period + "'");
    EXPECT_EQ(quotaprocessors(c.quota, c.period), c.want);
  }
}

TEST(ThreadPlan, OthersRunnableFromTheLoadAverageLine) {
  EXPECT_EQ(othersrunnable("0.50 0.40 0.30 3/512 1234"), 2);
  EXPECT_EQ(othersrunnable("9.00 8.00 7.00 1/100 5"), 0);
  EXPECT_EQ(othersrunnable("59.12 60.40 58.00 66/1800 99"), 65);
  EXPECT_EQ(othersrunnable("0.50 0.40 0.30"), -1);
  EXPECT_EQ(othersrunnable("garbage"), -1);
  EXPECT_EQ(othersrunnable(""), -1);
}

TEST(ThreadPlan, ProcessorListsAsTheSystemWritesThem) {
  struct listcase {
    const char* text;
    int count;  // processors named; 0 for a text that is not a list
    int shared;  // of them, among 0-3
  };
  const listcase cases[] = {
      {"0-7\n", 8, 4}, {"3", 1, 1},       {" 0-1,4,6-7 ", 5, 2}, {"4-4", 1, 0}, {"65535", 1, 0},
      {"", 0, 0},       {"3-1", 0, 0},     {"1,", 0, 0},          {",1", 0, 0},  {"1-", 0, 0},
      {"a", 0, 0},      {"65536", 0, 0},   {"-1", 0, 0},          {"1 2", 0, 0},
  };
  for (const listcase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const cpuset s = cpulist(c.text);
    EXPECT_EQ(cpucount(s), c.count);
    EXPECT_EQ(sharedcpus(s, firstcpus(4)), c.shared);
  }
}

TEST(ThreadPlan, DecisionFromTheUserAndTheMachine) {
  struct plancase {
    const char* what;
    threadsettings user;
    machinecores machine;
    int threads;
    std::int64_t asked;
  };
  const machinecores quiet{8, 8, 0};
  const machinecores halfbusy{8, 8, 4};
  const machinecores allbusy{8, 8, 60};
  const machinecores pinned{2, 2, 0};  // two processors of eight, others running elsewhere
  const plancase cases[] = {
      {"default, quiet machine: every usable processor", {}, quiet, 8, 0},
      {"default, half busy: the free ones", {}, halfbusy, 4, 0},
      {"default, every processor busy: one", {}, allbusy, 1, 0},
      {"default, pinned to two: at most two", {}, pinned, 2, 0},
      {"default, one processor", {}, {1, 1, 0}, 1, 0},
      {"dynamic off: every usable processor, however busy", asking(0, 0), allbusy, 8, 0},
      {"a number is taken as asked, however busy", asking(3), allbusy, 3, 3},
      {"a number above the processors is taken", asking(20), quiet, 20, 20},
      {"a number with dynamic on may be cut to the free processors", asking(6, 1), halfbusy, 4, 0},
      {"a number with dynamic on on a quiet machine", asking(6, 1), quiet, 6, 0},
      {"the largest number: the most the program starts", asking(largest), quiet, mostthreads, largest},
      {"default under a limit of processor time: one", {}, {8, 8, 0, true}, 1, 0},
      {"dynamic on under a limit of processor time: one", asking(6, 1), {8, 8, 0, true}, 1, 0},
      {"dynamic off under a limit of processor time: as asked", asking(0, 0), {8, 8, 0, true}, 8, 0},
      {"a number under a limit of processor time: as asked", asking(6), {8, 8, 0, true}, 6, 6},
  };
  for (const plancase& c : cases) {
    SCOPED_TRACE(c.what);
    const threadplan plan = planthreads(c.user, c.machine);
    EXPECT_EQ(plan.threads, c.threads);
    EXPECT_EQ(plan.asked, c.asked);
  }
  threadsettings passive;
  passive.wait = waitpolicy::passive;
  EXPECT_EQ(planthreads(passive, quiet).wait, waitpolicy::passive);
}

// The line of a run with fewer threads than it was to have: than a user asked for, or by
// default than the cores it may use, with the reason.
TEST(ThreadPlan, TheUserIsToldOfFewerThreadsAndWhy) {
  struct linecase {
    const char* what;
    const char* numthreads;   // OMP_NUM_THREADS; nullptr: not set
    const char* dynamic;      // OMP_DYNAMIC; nullptr: not set
    machinecores machine;
    int started;              // threads the system let the run start
    std::size_t limitallows;  // threads an address-space limit holds
    std::string want;
  };
  constexpr std::size_t nolimit = SIZE_MAX;
  const machinecores quiet{8, 8, 0}, halfbusy{8, 8, 4}, allbusy{8, 8, 60}, timelimit{8, 8, 0, true};
  const linecase cases[] = {
      {"asked for 8, has 1", "8", nullptr, quiet, 1, nolimit, " Running with 1 thread (OMP_NUM_THREADS asks for 8)"},
      {"asked for 8, has 3", "8", nullptr, quiet, 3, nolimit, " Running with 3 threads (OMP_NUM_THREADS asks for 8)"},
      {"asked for 8, has 8", "8", nullptr, quiet, 8, nolimit, ""},
      {"asked as written", "008,2", nullptr, quiet, 2, nolimit, " Running with 2 threads (OMP_NUM_THREADS asks for 8)"},
      {"above the most", "300", nullptr, quiet, 256, nolimit, " Running with 256 threads (OMP_NUM_THREADS asks for 300)"},
      {"beyond 64 bits", "99999999999999999999", nullptr, quiet, 256, nolimit,
       " Running with 256 threads (OMP_NUM_THREADS asks for 99999999999999999999)"},
      {"a number on a busy machine: as asked", "8", nullptr, allbusy, 8, nolimit, ""},
      {"dynamic with a number: the user let the run take fewer", "8", "true", {8, 8, 6}, 2, nolimit, ""},
      {"default, quiet", nullptr, nullptr, quiet, 8, nolimit, ""},
      {"default beside other work", nullptr, nullptr, halfbusy, 4, nolimit,
       " Running with 4 of 8 cores (other work takes the rest)"},
      {"default, every core taken", nullptr, nullptr, allbusy, 1, nolimit,
       " Running with 1 of 8 cores (other work takes the rest)"},
      {"default, a quota of four cores is what it may use", nullptr, nullptr, {4, 8, 0}, 4, nolimit, ""},
      {"default under a limit of processor time", nullptr, nullptr, timelimit, 1, nolimit,
       " Running with 1 thread (a limit of processor time is set; see OMP_NUM_THREADS)"},
      {"default under a limit of processor time, on one core", nullptr, nullptr, {1, 1, 0, true}, 1, nolimit, ""},
      {"default under an address limit that holds three", nullptr, nullptr, quiet, 3, 3,
       " Running with 3 of 8 cores (an address-space limit holds no more threads)"},
      {"default beside other work, then an address limit", nullptr, nullptr, halfbusy, 2, 2,
       " Running with 2 of 8 cores (an address-space limit holds no more threads)"},
      {"default, every core taken, under an address limit that holds one", nullptr, nullptr, allbusy, 1, 1,
       " Running with 1 of 8 cores (an address-space limit holds no more threads)"},
      {"default, threads the system refuses", nullptr, nullptr, quiet, 5, nolimit,
       " Running with 5 of 8 cores (the system gives no more threads)"},
      {"dynamic off: every core, however busy", nullptr, "false", allbusy, 8, nolimit, ""},
      {"dynamic off under an address limit", nullptr, "false", allbusy, 2, 2,
       " Running with 2 of 8 cores (an address-space limit holds no more threads)"},
      {"more cores than the most threads", nullptr, nullptr, {300, 300, 0}, 256, nolimit,
       " Running with 256 of 300 cores (256 threads are the most the program starts)"},
  };
  for (const linecase& c : cases) {
    SCOPED_TRACE(c.what);
    const threadplan plan = planthreads(parsethreadsettings(c.numthreads, c.dynamic, nullptr), c.machine);
    ASSERT_LE(c.started, plan.threads);
    EXPECT_EQ(fewerthreadsline(plan, c.started, c.limitallows), c.want);
  }
}

// A made-up root folder with proc/ and sys/ below it, for the machine reading.
struct fakemachine {
  std::string root;

  explicit fakemachine(const std::string& name) : root(tvxtest::scratchdir(name)) {}

  // Writes text to the file at rel below the root, making its folders.
  void put(const std::string& rel, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(path.parent_path());
    tvxtest::writefile(path.string(), text);
  }

  // Makes the file at rel below the root unreadable: a folder in its place fails to be read
  // as the file of a process that ends meanwhile does.
  void spoil(const std::string& rel) const {
    std::filesystem::create_directories(std::filesystem::path(root) / rel);
  }

  // n processors online, all of which this process may use, whatever the machine that runs
  // the test gives it (a test run pinned to two cores, say).
  void putcores(int n = 8) const {
    const std::string list = "0-" + std::to_string(n - 1) + "\n";
    put("proc/self/status", "Name:\ttvx\nCpus_allowed_list:\t" + list);
    put("sys/devices/system/cpu/online", list);
  }

  machinecores read(const std::function<void()>& betweenlooks = {}) const {
    machinesource source;
    source.root = root;
    source.betweenlooks = betweenlooks;
    return readmachinecores(source);
  }
};

// The processors this test process may use as the machine reading finds them with no control
// group limit (a root without proc/ and sys/): its affinity mask.
int unlimitedprocessors() { return fakemachine("unlimited").read().usable; }

TEST(ThreadPlan, QuotaOfTheControlGroupOrOfAGroupAboveIt) {
  struct groupcase {
    const char* what;
    const char* cgroup;  // proc/self/cgroup
    std::vector<std::pair<std::string, std::string>> files;  // below sys/fs/cgroup
    int quota;           // processors it allows; 0 none
  };
  // Quotas of one processor, so that the limit shows on any machine of two or more; the
  // decoys would set one where they are not to be read.
  const std::vector<groupcase> cases = {
      {"v2: the quota is on the parent, the own group sets none",
       "0::/system.slice/tvx.service\n",
       {{"system.slice/tvx.service/cpu.max", "max 100000\n"},
        {"system.slice/cpu.max", "100000 100000\n"},
        {"cpu.max", "max 100000\n"}},
       1},
      {"v2: the least quota of the walk up, not the first found",
       "0::/a/b\n",
       {{"a/b/cpu.max", "400000 100000\n"}, {"a/cpu.max", "90000 100000\n"}},
       1},
      {"v2: a container that sees its own group as the root",
       "0::/docker/4f2a\n",
       {{"cpu.max", "100000 100000\n"}},
       1},
      {"v2: cgroup v1's files in the v2 groups are not read",
       "0::/user.slice/job\n",
       {{"user.slice/job/cpu.max", "max 100000\n"},
        {"user.slice/job/cpu.cfs_quota_us", "50000\n"},
        {"user.slice/job/cpu.cfs_period_us", "100000\n"},
        {"cpu/user.slice/job/cpu.cfs_quota_us", "50000\n"},
        {"cpu/user.slice/job/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v1: the quota is on the parent in the cpu controller",
       "12:memory:/mem/a\n4:cpu,cpuacct:/slurm/job7/step0\n3:cpuset:/sets/b\n0::/init.scope\n",
       {{"cpu/slurm/job7/step0/cpu.cfs_quota_us", "-1\n"},
        {"cpu/slurm/job7/step0/cpu.cfs_period_us", "100000\n"},
        {"cpu/slurm/job7/cpu.cfs_quota_us", "50000\n"},
        {"cpu/slurm/job7/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1: the other controllers' paths and folders, and cgroup v2's file, are not read",
       "12:memory:/mem/a\n4:cpu,cpuacct:/slurm/job7/step0\n3:cpuset:/sets/b\n0::/init.scope\n",
       {{"cpu/slurm/job7/step0/cpu.cfs_quota_us", "-1\n"},
        {"cpu/slurm/job7/step0/cpu.cfs_period_us", "100000\n"},
        {"cpu/slurm/job7/step0/cpu.max", "50000 100000\n"},
        {"cpu/mem/a/cpu.cfs_quota_us", "50000\n"},
        {"cpu/mem/a/cpu.cfs_period_us", "100000\n"},
        {"cpu/sets/b/cpu.cfs_quota_us", "50000\n"},
        {"cpu/sets/b/cpu.cfs_period_us", "100000\n"},
        {"memory/slurm/job7/step0/cpu.cfs_quota_us", "50000\n"},
        {"memory/slurm/job7/step0/cpu.cfs_period_us", "100000\n"},
        {"cpuset/slurm/job7/cpu.cfs_quota_us", "50000\n"},
        {"cpuset/slurm/job7/cpu.cfs_period_us", "100000\n"}},
       0},
  };
  const int unlimited = unlimitedprocessors();
  if (unlimited < 2) GTEST_SKIP() << "a quota of one processor does not show on a process that may use one";
  for (const groupcase& c : cases) {
    SCOPED_TRACE(c.what);
    const fakemachine machine("cgroup");
    machine.put("proc/self/cgroup", c.cgroup);
    for (const auto& [rel, text] : c.files) machine.put("sys/fs/cgroup/" + rel, text);
    EXPECT_EQ(machine.read().usable, c.quota > 0 ? std::min(unlimited, c.quota) : unlimited);
  }
}

// A stat line of a task as the system writes it, with the fields the machine reading looks
// at set: pid, state, nice value, the threads of its process and the scheduling class (0
// normal, 1 first-in first-out, 5 idle). The other fields are this process's own, so the
// line has the system's layout; the name holds blanks and parentheses, as a name may.
std::string statline(int pid, char state, int nice, int threads = 1, int policy = 0) {
  const std::string own = tvxtest::readfile("/proc/self/stat");
  std::istringstream rest(own.substr(own.rfind(')') + 2));
  std::vector<std::string> fields = {std::to_string(pid), "(tvx (2) x)"};
  for (std::string f; rest >> f;) fields.push_back(f);
  fields.at(2) = std::string(1, state);
  fields.at(18) = std::to_string(nice);
  fields.at(19) = std::to_string(threads);
  fields.at(40) = std::to_string(policy);
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f;
  return line + "\n";
}

// The files below proc/<pid>/ that put a process in the task group of a session under
// automatic grouping, in the root control group of cgroup v1's cpu controller (as the files
// of this machine's processes read).
void putsession(const fakemachine& machine, const std::string& pid, int session) {
  machine.put("proc/" + pid + "/cgroup", "4:memory:/user/" + pid + "\n1:cpu,cpuacct:/\n0::/\n");
  machine.put("proc/" + pid + "/autogroup", "/autogroup-" + std::to_string(session) + " nice 0\n");
}

TEST(ThreadPlan, BusyTasksAreThoseThatWouldNotGiveWay) {
  struct task {
    std::string rel;  // below proc/
    std::string stat;
  };
  // Process 4242 is this one (proc/self); the others share its task group (its session). Of
  // them, those that run at nice 0 or below, or in real time, hold a processor; those at a
  // higher nice value or of the idle class give it way; a sleeping one holds none. A process
  // of several threads counts each.
  const std::vector<task> tasks = {
      {"4242/stat", statline(4242, 'R', 0, 2)},
      {"4242/task/4242/stat", statline(4242, 'R', 0, 2)},
      {"4242/task/4243/stat", statline(4243, 'R', 0, 2)},
      {"100/task/100/stat", statline(100, 'R', 0)},
      {"101/task/101/stat", statline(101, 'R', 19)},
      {"102/task/102/stat", statline(102, 'S', 0)},
      {"103/task/103/stat", statline(103, 'R', 0, 3)},
      {"103/task/104/stat", statline(104, 'R', 5, 3)},
      {"103/task/105/stat", statline(105, 'R', -5, 3)},
      {"106/task/106/stat", statline(106, 'R', 0, 1, 5)},
      {"107/task/107/stat", statline(107, 'R', 0, 1, 1)},
  };
  struct loadcase {
    const char* what;
    std::vector<std::string> loads;  // proc/loadavg at each look; none: no such file
    int ownnice;
    int want;
  };
  const std::vector<loadcase> cases = {
      {"seven others run, four would not give way", {"3.10 2.00 1.00 8/300 9999\n"}, 0, 4},
      {"at nice 10, a task at nice 5 does not give way", {"3.10 2.00 1.00 8/300 9999\n"}, 10, 5},
      {"runnable tasks the scan did not see are busy", {"3.10 2.00 1.00 12/300 9999\n"}, 0, 8},
      {"the least of the looks",
       {"3.10 2.00 1.00 12/300 9999\n", "3.10 2.00 1.00 9/300 9999\n", "3.10 2.00 1.00 14/300 9999\n"}, 0, 5},
      {"a look that finds none running ends the looking",
       {"3.10 2.00 1.00 12/300 9999\n", "0.10 0.20 0.30 1/300 9999\n", "3.10 2.00 1.00 14/300 9999\n"}, 0, 0},
      {"without a load line, what the scan saw", {}, 0, 4},
  };
  for (const loadcase& c : cases) {
    SCOPED_TRACE(c.what);
    const fakemachine machine("load");
    for (const task& t : tasks) machine.put("proc/" + t.rel, t.stat);
    machine.put("proc/self/stat", statline(4242, 'R', c.ownnice, 2));
    machine.put("proc/sys/kernel/sched_autogroup_enabled", "1\n");
    for (const char* pid : {"self", "100", "101", "102", "103", "106", "107"}) putsession(machine, pid, 7);
    machine.putcores();
    std::size_t look = 0;
    const auto nextload = [&] {
      if (look < c.loads.size()) machine.put("proc/loadavg", c.loads[look]);
      ++look;
    };
    nextload();
    EXPECT_EQ(machine.read(nextload).busy, c.want);
  }
}

// A runnable task of the made-up machine: its process, the task (the process itself when it
// has one thread), its nice value and scheduling class, and the files of its process that
// tell its task group.
struct grouptask {
  int pid;
  int tid;
  int nice;
  int policy;
  std::string cgroup;     // proc/<pid>/cgroup; empty: none
  std::string autogroup;  // proc/<pid>/autogroup; empty: none
};

// Puts the tasks on the machine, each in proc/<pid>/task/<tid>/, with a load line that
// counts them all; a process whose first thread is not among them has that thread asleep.
void puttasks(const fakemachine& machine, const std::vector<grouptask>& tasks) {
  std::vector<int> threads(5000, 0);
  for (const grouptask& t : tasks) ++threads.at(static_cast<std::size_t>(t.pid));
  for (const grouptask& t : tasks) {
    const std::string process = "proc/" + std::to_string(t.pid);
    const int n = threads[static_cast<std::size_t>(t.pid)];
    const std::string first = process + "/task/" + std::to_string(t.pid) + "/stat";
    if (!std::filesystem::exists(std::filesystem::path(machine.root) / first))
      machine.put(first, statline(t.pid, 'S', 0, n));
    machine.put(process + "/task/" + std::to_string(t.tid) + "/stat", statline(t.tid, 'R', t.nice, n, t.policy));
    if (!t.cgroup.empty()) machine.put(process + "/cgroup", t.cgroup);
    if (!t.autogroup.empty()) machine.put(process + "/autogroup", t.autogroup);
  }
  machine.put("proc/loadavg", "9.00 9.00 9.00 " + std::to_string(tasks.size() + 1) + "/400 999\n");
}

// A task at a higher nice value or of the idle class gives way only to a process of its own
// task group: the same control group of the cpu controller and, in the root group under
// automatic grouping, the same session. Every other task holds its processor, also one
// whose group cannot be read, and every task holds its processor from a process of the idle
// class.
TEST(ThreadPlan, OnlyTasksOfTheProcesssOwnGroupGiveWay) {
  const std::string v1root = "5:memory:/m\n1:cpu,cpuacct:/\n0::/\n";
  const std::string ownsession = "/autogroup-7 nice 0\n", othersession = "/autogroup-9 nice 0\n";
  // Under cgroup v1, on a machine whose sessions are groups when automatic grouping is on.
  const std::vector<grouptask> v1tasks = {
      {100, 100, 19, 0, v1root, ownsession},             // gives way
      {101, 101, 19, 0, v1root, othersession},           // another session's
      {102, 102, 0, 5, v1root, ownsession},              // idle class: gives way
      {103, 103, 0, 5, v1root, othersession},            // idle class, another session's
      {104, 104, 19, 0, "1:cpu,cpuacct:/batch\n0::/\n", ownsession},  // another control group
      {105, 105, 0, 0, v1root, ownsession},              // at the process's own nice value
      {106, 106, 19, 0, "", ""},                         // its group cannot be read
      {109, 109, 19, 0, "", ""},                         // nor that of one whose files fail to be read
      {107, 107, 19, 0, v1root, ownsession},             // a process of two threads that
      {107, 108, 15, 0, v1root, ownsession},             //   give way
  };
  // Under cgroup v2, where the cpu controller is enabled in user.slice and below it only in u2:
  // the sessions of u1 are in user.slice's task group.
  const std::vector<grouptask> v2tasks = {
      {200, 200, 19, 0, "0::/user.slice/u1/s2\n", ownsession},     // gives way
      {201, 201, 19, 0, "0::/user.slice/u2/s1\n", ownsession},     // another group: u2
      {202, 202, 19, 0, "0::/system.slice/batch\n", ownsession},   // another group: system.slice
      {203, 203, 0, 5, "0::/user.slice\n", ownsession},            // idle class: gives way
  };
  const std::vector<std::pair<std::string, std::string>> v2controllers = {
      {"user.slice", "cpu memory"}, {"user.slice/u1", "memory"}, {"user.slice/u1/s1", "memory"},
      {"user.slice/u1/s2", "memory"}, {"user.slice/u2", "cpu memory"}, {"user.slice/u2/s1", "memory"},
      {"system.slice", "cpu"}, {"system.slice/batch", "cpu"}};
  struct groupcase {
    const char* what;
    const std::vector<grouptask>* tasks;
    std::string owncgroup;
    const char* autogroups;  // kernel.sched_autogroup_enabled; nullptr: no such file
    int ownpolicy;
    int busy;
  };
  const std::vector<groupcase> cases = {
      {"automatic grouping: other sessions' tasks hold their processors", &v1tasks, v1root, "1", 0, 6},
      {"without automatic grouping the root group is one", &v1tasks, v1root, "0", 0, 4},
      {"a kernel without automatic grouping", &v1tasks, v1root, nullptr, 0, 4},
      {"a process of the idle class gives way to every task", &v1tasks, v1root, "1", 5, 10},
      {"a process whose own group cannot be read", &v1tasks, "", "1", 0, 10},
      {"cgroup v2: the nearest group with the cpu controller", &v2tasks, "0::/user.slice/u1/s1\n", "1", 0, 2},
  };
  for (const groupcase& c : cases) {
    SCOPED_TRACE(c.what);
    const fakemachine machine("groups");
    puttasks(machine, *c.tasks);
    machine.putcores(16);  // more than the tasks, so that every one shows
    machine.spoil("proc/109/cgroup");
    machine.spoil("proc/109/autogroup");
    machine.put("proc/self/stat", statline(4242, 'R', 0, 1, c.ownpolicy));
    if (!c.owncgroup.empty()) machine.put("proc/self/cgroup", c.owncgroup);
    machine.put("proc/self/autogroup", ownsession);
    if (c.autogroups != nullptr) machine.put("proc/sys/kernel/sched_autogroup_enabled", std::string(c.autogroups) + "\n");
    for (const auto& [group, controllers] : v2controllers)
      machine.put("sys/fs/cgroup/" + group + "/cgroup.controllers", controllers + "\n");
    EXPECT_EQ(machine.read().busy, c.busy);
  }
}

// Busy tasks are counted on the processors the process may use: a task allowed only on
// others takes none of them, and tasks that may run on both take the processors outside the
// process's mask first, as far as those have room. So a process pinned to three processors
// that three tasks hold takes one thread, whatever runs elsewhere.
TEST(ThreadPlan, BusyTasksAreCountedOnTheProcessorsOfTheMask) {
  struct maskcase {
    const char* what;
    const char* ownmask;             // Cpus_allowed_list of proc/self/status
    std::vector<std::string> tasks;  // Cpus_allowed_list of each busy task; empty: no status file
    int busy;
    int threads;
  };
  const std::vector<maskcase> cases = {
      {"pinned to three processors that three tasks hold", "0-2", {"0", "1", "2", "3-7", "3-7", "4", "5"}, 3, 1},
      {"tasks allowed anywhere take the free processors outside", "0-3", {"0-7", "0-7", "0-7"}, 0, 4},
      {"tasks allowed anywhere, with the processors outside held", "0-3", {"4-7", "4-7", "4-7", "0-7", "0-7"}, 1, 3},
      {"inside, outside and anywhere", "0-3", {"0-3", "1", "4-7", "5", "6", "0-7", "0-7"}, 3, 1},
      {"a task whose mask cannot be read may run anywhere", "0-3", {"", "", "", "", "spoiled"}, 1, 3},
      {"the mask of every processor counts every task", "0-7", {"4-7", "5", "6"}, 3, 5},
  };
  for (const maskcase& c : cases) {
    SCOPED_TRACE(c.what);
    const fakemachine machine("masks");
    std::vector<grouptask> tasks;
    for (std::size_t k = 0; k < c.tasks.size(); ++k) {
      const int pid = 300 + static_cast<int>(k);
      tasks.push_back({pid, pid, 0, 0, "1:cpu:/\n", "/autogroup-7 nice 0\n"});
      const std::string status = "proc/" + std::to_string(pid) + "/status";
      if (c.tasks[k] == "spoiled")
        machine.spoil(status);
      else if (!c.tasks[k].empty())
        machine.put(status, "Name:\tbusy\nCpus_allowed_list:\t" + c.tasks[k] + "\n");
    }
    puttasks(machine, tasks);
    machine.put("proc/self/stat", statline(4242, 'R', 0));
    machine.put("proc/self/status", std::string("Name:\ttvx\nCpus_allowed:\tff\nCpus_allowed_list:\t") + c.ownmask + "\n");
    machine.put("sys/devices/system/cpu/online", "0-7\n");
    const machinecores m = machine.read();
    EXPECT_EQ(m.busy, c.busy);
    EXPECT_EQ(planthreads({}, m).threads, c.threads);
  }
}

// Another task group's runnable tasks keep from the process no more than the group's share
// of the processors it may use: the groups' weights (an automatic session group's nice
// value, cgroup v1's cpu.shares, v2's cpu.weight and cpu.idle) against the process's own
// group's and every other group's with work, the groups above them sharing first, and what a
// group cannot use going to the others. Its own group's tasks count as before, and so do
// real-time tasks and, for a process of the idle class, every task.
TEST(ThreadPlan, OtherGroupsKeepTheirShareOfTheProcessors) {
  // A group of the made-up machine and its busy processes of one thread.
  struct busygroup {
    std::string cgroup;     // proc/<pid>/cgroup of its processes
    std::string autogroup;  // proc/<pid>/autogroup; empty: none
    int tasks;
    int nice = 0;
    int policy = 0;
    std::string allowed = "";  // Cpus_allowed_list of its tasks; empty: every processor
  };
  struct sharecase {
    const char* what;
    std::vector<busygroup> groups;
    int threads;
    std::string owncgroup = "1:cpu,cpuacct:/\n0::/\n";
    std::vector<std::pair<std::string, std::string>> files = {};  // below sys/fs/cgroup
    const char* autogroups = "1";
    std::string ownmask = "0-7";
    int ownpolicy = 0;
  };
  const std::string root = "1:cpu,cpuacct:/\n0::/\n", own = "/autogroup-7 nice 0\n", other = "/autogroup-9 nice 0\n";
  std::vector<busygroup> sessions;
  for (int s = 10; s < 26; ++s) sessions.push_back({root, "/autogroup-" + std::to_string(s) + " nice 0\n", 1});
  const std::vector<sharecase> cases = {
      {"another session's 16 busy processes keep half", {{root, other, 16}}, 4},
      {"at nice 19 as much", {{root, other, 16, 19}}, 4},
      {"in the idle class as much", {{root, other, 16, 0, 5}}, 4},
      {"16 sessions of one busy process each keep nearly all", sessions, 1},
      {"a session of nice 19 keeps a sixty-ninth", {{root, "/autogroup-9 nice 19\n", 16}}, 7},
      {"a session of one busy process leaves the rest of its share to the others",
       {{root, other, 1}, {"1:cpu,cpuacct:/batch\n", "", 16}}, 4, root, {{"cpu/batch/cpu.shares", "512\n"}}},
      {"the process's own session's busy processes take theirs of its share", {{root, own, 2}, {root, other, 16}}, 2},
      {"its own session's nice-19 and idle-class processes give way", {{root, own, 8, 19}, {root, own, 8, 0, 5}}, 8},
      {"groups below another group share that group's part",
       {{"1:cpu:/other/x\n", "", 8}, {"1:cpu:/other/y\n", "", 8}}, 4, "1:cpu:/jobs\n"},
      {"without automatic grouping each of the process's threads weighs as a group", {{"1:cpu:/batch\n", "", 16}}, 7,
       root, {}, "0"},
      {"cgroup v2: a group of weight 10 beside the process's 100", {{"0::/batch\n", "", 16}}, 7, "0::/own\n",
       {{"own/cpu.weight", "100\n"}, {"batch/cpu.weight", "10\n"}}},
      {"cgroup v2: in a container that sees its group as the root, sessions are no groups",
       {{"0::/\n", other, 16}}, 1, "0::/\n", {{"cpu.weight", "100\n"}}},
      {"cgroup v2: in the true root group they are", {{"0::/\n", other, 16}}, 4, "0::/\n"},
      {"cgroup v2: a group with cpu.idle set weighs as the idle class", {{"0::/batch\n", "", 16}}, 7, "0::/own\n",
       {{"own/cpu.weight", "100\n"}, {"batch/cpu.weight", "10000\n"}, {"batch/cpu.idle", "1\n"}}},
      {"real-time tasks keep their processors whatever their group", {{root, other, 6, 0, 1}}, 2},
      {"a process of the idle class counts every task", {{root, other, 6}}, 2, root, {}, "1", "0-7", 5},
      {"pinned to four that another session may use only there", {{root, other, 16, 0, 0, "0-3"}}, 2, root, {}, "1",
       "0-3"},
      {"pinned to four that another session may use only elsewhere", {{root, other, 16, 0, 0, "4-7"}}, 4, root, {}, "1",
       "0-3"},
      {"another session's tasks allowed anywhere take the four elsewhere first", {{root, other, 4, 0, 0, "0-7"}}, 4,
       root, {}, "1", "0-3"},
      {"and of those that find no room there, the session keeps its share", {{root, other, 16, 0, 0, "0-7"}}, 2, root,
       {}, "1", "0-3"},
  };
  for (const sharecase& c : cases) {
    SCOPED_TRACE(c.what);
    const fakemachine machine("shares");
    std::vector<grouptask> tasks;
    int pid = 100;
    for (const busygroup& g : c.groups) {
      for (int k = 0; k < g.tasks; ++k, ++pid) {
        tasks.push_back({pid, pid, g.nice, g.policy, g.cgroup, g.autogroup});
        if (!g.allowed.empty())
          machine.put("proc/" + std::to_string(pid) + "/status", "Name:\tbusy\nCpus_allowed_list:\t" + g.allowed + "\n");
      }
    }
    puttasks(machine, tasks);
    machine.put("proc/self/stat", statline(4242, 'R', 0, 1, c.ownpolicy));
    machine.put("proc/self/cgroup", c.owncgroup);
    machine.put("proc/self/autogroup", own);
    machine.put("proc/self/status", "Name:\ttvx\nCpus_allowed_list:\t" + c.ownmask + "\n");
    machine.put("sys/devices/system/cpu/online", "0-7\n");
    machine.put("proc/sys/kernel/sched_autogroup_enabled", std::string(c.autogroups) + "\n");
    for (const auto& [rel, text] : c.files) machine.put("sys/fs/cgroup/" + rel, text);
    EXPECT_EQ(planthreads({}, machine.read()).threads, c.threads);
  }
}

// A machine of 20,000 sleeping threads (20 processes of 1,000) beside 40 processes at nice 19
// of the process's own session: the scan reads each process's first thread's stat file
// before any other thread's, and stops once it has found the runnable tasks the load line
// counts, so that the sleepers' files (far more than it reads at the most) do not hide the
// nice-19 processes, which give way. When the load line counts one task more than there is,
// the scan reads threads up to its bound and counts the one it did not find as keeping a
// processor.
TEST(ThreadPlan, TwentyThousandSleepingThreadsHideNoRunnableTask) {
  const fakemachine machine("many");
  machine.putcores();
  const std::string root = "1:cpu,cpuacct:/\n0::/\n";
  machine.put("proc/self/stat", statline(4242, 'R', 0));
  machine.put("proc/self/cgroup", root);
  machine.put("proc/self/autogroup", "/autogroup-7 nice 0\n");
  machine.put("proc/sys/kernel/sched_autogroup_enabled", "1\n");
  // Each sleeping thread's folder is a link to its process's first thread's: a file of its
  // own each would make the tree slow to remove on a disk that trims what it frees.
  for (int p = 0; p < 20; ++p) {
    const int pid = 1000 + p;
    const std::string process = "proc/" + std::to_string(pid);
    machine.put(process + "/stat", statline(pid, 'S', 0, 1000));
    machine.put(process + "/task/" + std::to_string(pid) + "/stat", statline(pid, 'S', 0, 1000));
    const std::filesystem::path tasks = std::filesystem::path(machine.root) / process / "task";
    for (int t = 1; t < 1000; ++t)
      std::filesystem::create_directory_symlink(std::to_string(pid), tasks / std::to_string(100000 + p * 1000 + t));
  }
  std::vector<grouptask> runnable;
  for (int pid = 2000; pid < 2040; ++pid) runnable.push_back({pid, pid, 19, 0, root, "/autogroup-7 nice 0\n"});
  puttasks(machine, runnable);
  EXPECT_EQ(machine.read().busy, 0);
  // Another session's 16 busy processes keep half of the processors.
  for (int pid = 3000; pid < 3016; ++pid) runnable.push_back({pid, pid, 0, 0, root, "/autogroup-9 nice 0\n"});
  puttasks(machine, runnable);
  EXPECT_EQ(planthreads({}, machine.read()).threads, 4);
  machine.put("proc/loadavg", "9.00 9.00 9.00 58/21000 999\n");  // one more than there is
  EXPECT_EQ(planthreads({}, machine.read()).threads, 3);
  std::filesystem::remove_all(machine.root);  // not left for the end of a repeated run
}

// A child process that may use only one core, or that has a limit of processor time, plans
// one thread on a quiet machine.
TEST(ThreadPlan, AChildPinnedToOneCoreOrUnderALimitOfProcessorTimePlansOneThread) {
  struct childcase {
    const char* what;
    bool (*setup)();  // in the child; false when it cannot be done
  };
  const childcase cases[] = {
      {"pinned to one core",
       [] {
         cpu_set_t one;
         CPU_ZERO(&one);
         CPU_SET(static_cast<int>(::sched_getcpu() < 0 ? 0 : ::sched_getcpu()), &one);
         return ::sched_setaffinity(0, sizeof one, &one) == 0;
       }},
      {"a soft limit of processor time",
       [] {
         const rlimit limit{3600, RLIM_INFINITY};
         return ::setrlimit(RLIMIT_CPU, &limit) == 0 && readmachinecores().cputimelimit;
       }},
  };
  const fakemachine quiet("child");
  quiet.put("proc/loadavg", "0.00 0.00 0.00 1/100 99\n");
  for (const childcase& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(c.setup() ? planthreads({}, quiet.read()).threads : 100);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}

TEST(ThreadPlan, ThisMachineGivesAtLeastOneProcessor) {
  const machinecores m = readmachinecores();
  EXPECT_GE(m.usable, 1);
  EXPECT_GE(m.allowed, m.usable);
  EXPECT_GE(m.busy, 0);
  EXPECT_GE(planthreads(readthreadsettings(), m).threads, 1);
}

}  // namespace
}  // namespace tvx
