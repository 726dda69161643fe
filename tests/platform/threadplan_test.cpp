// The number of threads a run starts: the user's settings as the environment gives them (an
// invalid value counts as not set), the machine's processors and load as the system files
// give them, and the decision taken from both. The machine is read from made-up proc/ and
// sys/ trees: control groups of both versions with their quota on a group above the
// process's own and the files of other controllers as decoys, load lines that change from
// look to look, and task files at several nice values; and in a child pinned to one core.
#include <gtest/gtest.h>
#include <sched.h>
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
  const machinecores pinned{2, 8, 5};  // two processors of eight, others running elsewhere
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

TEST(ThreadPlan, TheUserIsToldOfFewerThreadsThanAsked) {
  struct linecase {
    const char* numthreads;  // OMP_NUM_THREADS
    int started;             // threads the system let the run start
    std::string want;
  };
  const linecase cases[] = {
      {"8", 1, " Running with 1 thread (OMP_NUM_THREADS asks for 8)"},
      {"8", 3, " Running with 3 threads (OMP_NUM_THREADS asks for 8)"},
      {"8", 8, ""},
      {"008,2", 2, " Running with 2 threads (OMP_NUM_THREADS asks for 8)"},
      {"300", 256, " Running with 256 threads (OMP_NUM_THREADS asks for 300)"},
      {"99999999999999999999", 256, " Running with 256 threads (OMP_NUM_THREADS asks for 99999999999999999999)"},
      {"abc", 1, ""},
  };
  const machinecores quiet{8, 8, 0};
  for (const linecase& c : cases) {
    SCOPED_TRACE(std::string(c.numthreads) + ", " + std::to_string(c.started) + " started");
    const threadplan plan = planthreads(parsethreadsettings(c.numthreads, nullptr, nullptr), quiet);
    EXPECT_EQ(fewerthreadsline(plan, std::min(c.started, plan.threads)), c.want);
  }
  // With OMP_DYNAMIC true the user let the run take fewer, and is not told.
  const threadplan dynamic = planthreads(parsethreadsettings("8", "true", nullptr), {8, 8, 6});
  EXPECT_EQ(fewerthreadsline(dynamic, dynamic.threads), "");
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

TEST(ThreadPlan, BusyTasksAreThoseThatWouldNotGiveWay) {
  struct task {
    std::string rel;  // below proc/
    std::string stat;
  };
  // Process 4242 is this one (proc/self); of the others, those that run at nice 0 or below,
  // or in real time, hold a processor; those at a higher nice value or of the idle class give
  // it way; a sleeping one holds none. A process of several threads counts each.
  const std::vector<task> tasks = {
      {"4242/stat", statline(4242, 'R', 0, 2)},
      {"4242/task/4242/stat", statline(4242, 'R', 0, 2)},
      {"4242/task/4243/stat", statline(4243, 'R', 0, 2)},
      {"100/stat", statline(100, 'R', 0)},
      {"101/stat", statline(101, 'R', 19)},
      {"102/stat", statline(102, 'S', 0)},
      {"103/stat", statline(103, 'S', 0, 3)},
      {"103/task/103/stat", statline(103, 'R', 0, 3)},
      {"103/task/104/stat", statline(104, 'R', 5, 3)},
      {"103/task/105/stat", statline(105, 'R', -5, 3)},
      {"106/stat", statline(106, 'R', 0, 1, 5)},
      {"107/stat", statline(107, 'R', 0, 1, 1)},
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
      {"no more than the load line counts", {"3.10 2.00 1.00 3/300 9999\n"}, 0, 2},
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
    std::size_t look = 0;
    const auto nextload = [&] {
      if (look < c.loads.size()) machine.put("proc/loadavg", c.loads[look]);
      ++look;
    };
    nextload();
    EXPECT_EQ(machine.read(nextload).busy, c.want);
  }
}

TEST(ThreadPlan, AChildPinnedToOneCorePlansOneThread) {
  const fakemachine quiet("pinned");
  quiet.put("proc/loadavg", "0.00 0.00 0.00 1/100 99\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<int>(::sched_getcpu() < 0 ? 0 : ::sched_getcpu()), &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(100);
    ::_exit(planthreads({}, quiet.read()).threads);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(ThreadPlan, ThisMachineGivesAtLeastOneProcessor) {
  const machinecores m = readmachinecores();
  EXPECT_GE(m.usable, 1);
  EXPECT_GE(m.online, 1);
  EXPECT_GE(m.busy, 0);
  EXPECT_GE(planthreads(readthreadsettings(), m).threads, 1);
}

}  // namespace
}  // namespace tvx
