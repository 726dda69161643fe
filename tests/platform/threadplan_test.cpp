// The number of threads a run starts: the user's settings as the environment gives them (an
// invalid value counts as not set), the machine's processors and load as the system files
// give them, and the decision taken from both.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/threadplan.h"

namespace tvx {
namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

TEST(ThreadPlan, NumberOfThreadsIsAPositiveNumberOrAListOfThem) {
  struct numbercase {
    const char* text;  // nullptr: not set
    std::int64_t want;
  };
  const numbercase cases[] = {
      {nullptr, 0}, {"", 0},      {"0", 0},        {"abc", 0},     {"-1", 0},       {"4,x", 0},
      {"+4", 0},    {"4 2", 0},   {"4,", 0},       {",4", 0},      {"1.5", 0},      {"4", 4},
      {" 4 ", 4},   {"4,2", 4},   {"3, 2 ,1", 3},  {"0012", 12},   {"2147483647", 2147483647},
      {"99999999999999999999999", largest},
  };
  for (const numbercase& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("not set") : "'" + std::string(c.text) + "'");
    EXPECT_EQ(parsethreadsettings(c.text, nullptr, nullptr).numthreads, c.want);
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
      {"dynamic off: every usable processor, however busy", {0, 0, waitpolicy::brief}, allbusy, 8, 0},
      {"a number is taken as asked, however busy", {3, -1, waitpolicy::brief}, allbusy, 3, 3},
      {"a number above the processors is taken", {20, -1, waitpolicy::brief}, quiet, 20, 20},
      {"a number with dynamic on may be cut to the free processors", {6, 1, waitpolicy::brief}, halfbusy, 4, 0},
      {"a number with dynamic on on a quiet machine", {6, 1, waitpolicy::brief}, quiet, 6, 0},
      {"the largest number: the most the program starts", {largest, -1, waitpolicy::brief}, quiet, mostthreads,
       largest},
  };
  for (const plancase& c : cases) {
    SCOPED_TRACE(c.what);
    const threadplan plan = planthreads(c.user, c.machine);
    EXPECT_EQ(plan.threads, c.threads);
    EXPECT_EQ(plan.asked, c.asked);
  }
  EXPECT_EQ(planthreads({0, -1, waitpolicy::passive}, quiet).wait, waitpolicy::passive);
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
