// The run's worker team: every item of a loop is handed out once, the caller's thread runs
// part 0, a failure in any part reaches the caller after every part has stopped and leaves
// the team usable, a worker thread that has not started holds up no job, a call from inside
// a part runs on its own thread as that part, and a team the system gives fewer threads
// than asked for runs with those it has.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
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

TEST(WorkTeam, CallerRunsPartZeroAndEachPartRunsOnceOnTheTeam) {
  workteam team;
  startteam(team, 5);
  std::set<pthread_t> teamthreads(team.threads.begin(), team.threads.end());
  teamthreads.insert(pthread_self());
  for (int n : {1, 2, 5, 9}) {
    std::vector<std::atomic<int>> calls(5);
    std::vector<pthread_t> ranon(5);
    onworkers(team, n, [&](int worker) {
      calls[static_cast<std::size_t>(worker)].fetch_add(1);
      ranon[static_cast<std::size_t>(worker)] = pthread_self();
    });
    const int ran = std::min(n, 5);
    for (int w = 0; w < 5; ++w) EXPECT_EQ(calls[static_cast<std::size_t>(w)].load(), w < ran ? 1 : 0) << n << " " << w;
    EXPECT_TRUE(pthread_equal(ranon[0], pthread_self()));
    for (int w = 0; w < ran; ++w) EXPECT_TRUE(teamthreads.count(ranon[static_cast<std::size_t>(w)])) << n << " " << w;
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

// A call from inside a part runs on that part's thread alone and takes the part's worker
// index, whatever thread runs the part, so it shares no other part's state; a call from a
// thread outside the team runs on that thread alone as worker 0, also while a job is under
// way, and does not wait for it.
TEST(WorkTeam, CallFromInsideAPartTakesThePartsIndexAndOneFromOutsideRunsAlone) {
  workteam team;
  startteam(team, 3);
  for (int job = 0; job < 20; ++job) {
    std::vector<std::atomic<int>> inner(3);
    onworkers(team, 3, [&](int outer) {
      const pthread_t self = pthread_self();
      auto mine = [&](int worker) {
        EXPECT_EQ(worker, outer);
        EXPECT_TRUE(pthread_equal(pthread_self(), self));
        inner[static_cast<std::size_t>(outer)].fetch_add(1);
      };
      onworkers(team, 3, mine);
      forpieces(team, 3, 4, 1, [&](std::size_t, std::size_t, int worker) { mine(worker); });
      forpieces(team, 3, 1, 1, [&](std::size_t, std::size_t, int worker) { mine(worker); });
    });
    for (auto& n : inner) EXPECT_EQ(n.load(), 6);
  }

  auto fromoutside = [&] {
    std::vector<int> workers;
    std::thread outside([&] {
      const pthread_t self = pthread_self();
      onworkers(team, 3, [&](int worker) {
        EXPECT_TRUE(pthread_equal(pthread_self(), self));
        workers.push_back(worker);
      });
    });
    outside.join();
    EXPECT_EQ(workers, std::vector<int>{0});
  };
  fromoutside();
  onworkers(team, 3, [&](int worker) {
    if (worker == 0) fromoutside();
  });
}

// A worker thread that the system keeps off its processor (here held by the test's hook as
// soon as it wakes) holds up no job: its parts run on the other threads, and when it comes,
// late, it finds the jobs over and touches none of them (their bodies lived on the caller's
// stack). In a team of two only the calling thread is left to take the held thread's parts;
// in a team of three the other worker thread may too.
TEST(WorkTeam, AWorkerThatHasNotStartedHoldsNothingUp) {
  for (int size : {2, 3}) {
    SCOPED_TRACE(std::to_string(size) + " threads");
    struct hold {
      int thread = 0;                     // the worker thread held: the team's last
      std::atomic<bool> holding{false};
      std::atomic<bool> released{false};
    } held;
    held.thread = size - 1;
    constexpr int jobs = 50;
    std::vector<std::array<std::atomic<int>, 3>> parts(jobs);
    std::vector<std::atomic<int>> items(jobs);
    {
      workteam team;
      startteam(team, size);
      ASSERT_EQ(team.size, size);
      const pthread_t heldthread = team.threads[static_cast<std::size_t>(held.thread - 1)];
      team.onwakecontext = &held;
      team.onwake = [](void* context, int thread) {
        hold& h = *static_cast<hold*>(context);
        if (thread != h.thread || h.holding.exchange(true)) return;
        // Held until the test releases it; a team that waits for it is let go after a while,
        // so that the test fails instead of hanging.
        for (int ms = 0; ms < 10000 && !h.released.load(); ++ms)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.released.store(true);
      };
      for (int job = 0; job < jobs; ++job) {
        auto& ran = parts[static_cast<std::size_t>(job)];
        onworkers(team, size, [&](int worker) {
          ran[static_cast<std::size_t>(worker)].fetch_add(1);
          EXPECT_FALSE(pthread_equal(pthread_self(), heldthread));
          forpieces(team, size, 3, 1, [&](std::size_t, std::size_t, int inner) { EXPECT_EQ(inner, worker); });
        });
        forpieces(team, size, 1000, 7, [&](std::size_t b, std::size_t e, int) {
          items[static_cast<std::size_t>(job)].fetch_add(static_cast<int>(e - b));
        });
        // The held thread was woken by the first job; wait until it is held.
        while (job == 0 && !held.holding.load()) std::this_thread::yield();
      }
      EXPECT_FALSE(held.released.exchange(true)) << "the jobs waited for the held worker";
      // Once let go, the late thread takes part again.
      for (int job = 0; job < 20; ++job) {
        std::atomic<int> ran{0};
        onworkers(team, size, [&](int) { ran.fetch_add(1); });
        EXPECT_EQ(ran.load(), size);
      }
    }  // the team's end joins its threads: the late one is done too
    for (int job = 0; job < jobs; ++job) {
      const auto& ran = parts[static_cast<std::size_t>(job)];
      for (int w = 0; w < 3; ++w) EXPECT_EQ(ran[static_cast<std::size_t>(w)].load(), w < size ? 1 : 0) << "job " << job;
      EXPECT_EQ(items[static_cast<std::size_t>(job)].load(), 1000) << "job " << job;
    }
  }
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
