// The run's worker team: every item of a loop is handed out once, the caller's thread is
// worker 0, a failure in any worker reaches the caller after every worker has stopped and
// leaves the team usable, a call from inside a job runs on its own thread, and a team the
// system gives fewer threads than asked for runs with those it has.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/workteam.h"
#include "support/run.h"

namespace tvx {
namespace {

TEST(WorkTeam, EveryItemOnceWhateverTheTeamAndPieces) {
  for (int threads : {1, 2, 3, 8}) {
    workteam team;
    startteam(team, threads);
    ASSERT_EQ(team.size, threads);
    for (const auto& size : {std::pair<std::size_t, std::size_t>{0, 4}, {1, 4}, {1000, 1}, {1000, 7},
                             {1000, 1000}, {1000, 5000}, {100003, 64}}) {
      const std::size_t count = size.first, piece = size.second;  // named, as a lambda below captures piece
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " items in pieces of " +
                   std::to_string(piece));
      std::vector<std::atomic<int>> seen(count);
      std::vector<std::atomic<int>> byworker(static_cast<std::size_t>(threads));
      forpieces(team, team.size, count, piece, [&](std::size_t begin, std::size_t end, int worker) {
        ASSERT_LT(begin, end);
        ASSERT_LE(end - begin, piece);
        ASSERT_GE(worker, 0);
        ASSERT_LT(worker, threads);
        for (std::size_t k = begin; k < end; ++k) seen[k].fetch_add(1);
        byworker[static_cast<std::size_t>(worker)].fetch_add(1);
      });
      for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(seen[k].load(), 1) << "item " << k;
    }
  }
}

TEST(WorkTeam, OnePieceAtATimeInOrderOnOneWorker) {
  workteam team;
  startteam(team, 4);
  std::vector<std::size_t> starts;
  forpieces(team, 1, 50, 10, [&](std::size_t begin, std::size_t, int worker) {
    EXPECT_EQ(worker, 0);
    starts.push_back(begin);
  });
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 10, 20, 30, 40}));
}

TEST(WorkTeam, CallerIsWorkerZeroAndEachWorkerRunsOnce) {
  workteam team;
  startteam(team, 5);
  const std::thread::id caller = std::this_thread::get_id();
  for (int n : {1, 2, 5, 9}) {
    std::vector<std::atomic<int>> calls(5);
    std::vector<std::thread::id> ids(5);
    onworkers(team, n, [&](int worker) {
      calls[static_cast<std::size_t>(worker)].fetch_add(1);
      ids[static_cast<std::size_t>(worker)] = std::this_thread::get_id();
    });
    const int ran = std::min(n, 5);
    for (int w = 0; w < 5; ++w) EXPECT_EQ(calls[static_cast<std::size_t>(w)].load(), w < ran ? 1 : 0) << n << " " << w;
    EXPECT_EQ(ids[0], caller);
    std::set<std::thread::id> distinct(ids.begin(), ids.begin() + ran);
    EXPECT_EQ(static_cast<int>(distinct.size()), ran);
  }
}

TEST(WorkTeam, FailureOfTheLowestWorkerReachesTheCallerAndTheTeamGoesOn) {
  workteam team;
  startteam(team, 4);
  std::atomic<int> finished{0};
  try {
    onworkers(team, 4, [&](int worker) {
      if (worker == 2) throw std::runtime_error("worker 2");
      if (worker == 3) throw std::runtime_error("worker 3");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished.fetch_add(1);
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "worker 2");
  }
  EXPECT_EQ(finished.load(), 2);  // workers 0 and 1 ran to their end before the caller went on
  EXPECT_THROW(onworkers(team, 4, [](int worker) {
                 if (worker == 0) throw std::logic_error("worker 0");
               }),
               std::logic_error);
  std::atomic<int> calls{0};
  onworkers(team, 4, [&](int) { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 4);
}

TEST(WorkTeam, CallFromInsideAJobRunsOnItsOwnThread) {
  workteam team;
  startteam(team, 3);
  std::vector<std::atomic<int>> inner(3);
  onworkers(team, 3, [&](int outer) {
    onworkers(team, 3, [&](int worker) {
      EXPECT_EQ(worker, 0);
      inner[static_cast<std::size_t>(outer)].fetch_add(1);
    });
  });
  for (auto& n : inner) EXPECT_EQ(n.load(), 1);
}

TEST(WorkTeam, EveryWayOfWaitingFinishesItsJobs) {
  for (waitpolicy wait : {waitpolicy::brief, waitpolicy::active, waitpolicy::passive}) {
    workteam team;
    startteam(team, 3, wait);
    std::atomic<long> sum{0};
    for (int job = 0; job < 100; ++job)
      forpieces(team, team.size, 30, 1, [&](std::size_t b, std::size_t, int) { sum.fetch_add(static_cast<long>(b)); });
    EXPECT_EQ(sum.load(), 100L * (29 * 30 / 2));
  }
}

// In a child process under a limit on processes (as another user when this one is root,
// whom the limit does not bind), a team asked for 8 threads gets the threads the system
// gives, at least the caller's, and runs its jobs on them.
TEST(WorkTeam, ThreadsTheSystemRefusesAreNoFailure) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(10);
    // This process and two more threads: a process already running as that user takes one.
    const rlimit few{3, 3};
    if (::setrlimit(RLIMIT_NPROC, &few) != 0) std::_Exit(11);
    workteam team;
    startteam(team, 8);
    if (team.size < 1 || team.size > 3) std::_Exit(12);
    std::atomic<int> items{0};
    forpieces(team, team.size, 1000, 3, [&](std::size_t b, std::size_t e, int) {
      items.fetch_add(static_cast<int>(e - b));
    });
    std::_Exit(items.load() == 1000 ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An address-space limit keeps the workers' stacks to a small share of it.
TEST(WorkTeam, AnAddressLimitKeepsTheTeamSmall) {
  if (tvxtest::sanitizedbuild) GTEST_SKIP() << "sanitizer build: its shadow memory needs the address space";
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{64 << 20, 64 << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(11);
    workteam team;
    startteam(team, 64);
    std::_Exit(team.size >= 1 && team.size <= 5 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tvx
