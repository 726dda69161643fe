// The team walk of the reports: every part visits every individual once, in code order and
// only after its check; the earliest stop in code order is the one raised, whatever the
// number of threads.
#include "reports/teamwalk.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx {
namespace {

// Sets the number of threads of the parallel regions for the life of the object.
struct threadsfor {
  int before = omp_get_max_threads();
  explicit threadsfor(int n) { omp_set_num_threads(n); }
  ~threadsfor() { omp_set_num_threads(before); }
};

// What a walk did: per part the individuals it visited in the order it visited them, and
// the individuals visited before their check had returned; and the stop it kept.
struct walkrecord {
  std::vector<std::vector<std::int64_t>> visited;
  std::int64_t early = 0;
  std::int64_t checks = 0;
  firststop stop;
};

// Walks individuals 1..nindiv in nparts parts on nthreads threads; check throws at
// individual checkstop and visit of part 0 at individual visitstop (0: never).
walkrecord walk(std::int64_t nindiv, std::size_t nparts, int nthreads, std::int64_t checkstop = 0,
                std::int64_t visitstop = 0) {
  walkrecord r;
  r.visited.resize(nparts);
  std::vector<std::atomic<char>> checked(static_cast<std::size_t>(nindiv) + 1);
  std::atomic<std::int64_t> early{0}, checks{0};
  partprogress progress;
  startparts(progress, nparts, nparts + 1);
#pragma omp parallel num_threads(nthreads)
  walkparts(
      nindiv, progress, r.stop,
      [&](std::int64_t i) {
        if (i == checkstop) throw std::runtime_error("check " + std::to_string(i));
        checked[static_cast<std::size_t>(i)].store(1);
        checks.fetch_add(1);
      },
      [&](int p, std::int64_t i) {
        if (p == 0 && i == visitstop) throw std::runtime_error("visit " + std::to_string(i));
        if (checked[static_cast<std::size_t>(i)].load() == 0) early.fetch_add(1);
        r.visited[static_cast<std::size_t>(p)].push_back(i);
      });
  r.early = early.load();
  r.checks = checks.load();
  return r;
}

// The message of the stop kept, "" when there is none.
std::string stopmessage(const firststop& stop) {
  try {
    raisefirststop(stop);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(TeamWalk, EveryPartVisitsEveryIndividualInOrderAfterItsCheck) {
  const std::int64_t sizes[] = {0, 1, walkstep - 1, walkstep, 3 * walkstep + 5, 70 * walkstep + 1};
  for (int nthreads : {1, 2, 3, 8}) {
    for (std::size_t nparts : {1u, 2u, 5u, 8u}) {
      for (std::int64_t nindiv : sizes) {
        SCOPED_TRACE(std::to_string(nthreads) + " threads, " + std::to_string(nparts) + " parts, " +
                     std::to_string(nindiv) + " individuals");
        const walkrecord r = walk(nindiv, nparts, nthreads);
        EXPECT_EQ(stopmessage(r.stop), "");
        EXPECT_EQ(r.checks, nindiv);
        EXPECT_EQ(r.early, 0);
        for (const std::vector<std::int64_t>& part : r.visited) {
          ASSERT_EQ(static_cast<std::int64_t>(part.size()), nindiv);
          for (std::int64_t i = 1; i <= nindiv; ++i) ASSERT_EQ(part[static_cast<std::size_t>(i - 1)], i);
        }
      }
    }
  }
}

// Stops met in the check and in a part: the one met at the earlier individual wins (at the
// same individual, the check's); every part walks every individual before it, and never an
// individual whose check has not returned.
TEST(TeamWalk, EarliestStopInCodeOrderWins) {
  const std::int64_t nindiv = 30 * walkstep;
  struct stopcase {
    std::int64_t checkstop, visitstop;  // 0: none
    std::int64_t at;                    // the earliest stop
    const char* message;
  };
  const stopcase cases[] = {
      {5 * walkstep + 7, 0, 5 * walkstep + 7, "check 40967"},
      {0, 2 * walkstep + 1, 2 * walkstep + 1, "visit 16385"},
      {20 * walkstep, 3 * walkstep, 3 * walkstep, "visit 24576"},
      {3 * walkstep, 3 * walkstep + 1, 3 * walkstep, "check 24576"},
      {1, 1, 1, "check 1"},
      {3 * walkstep + 9, 3 * walkstep + 8, 3 * walkstep + 8, "visit 24584"},
      {nindiv, 0, nindiv, "check 245760"},
  };
  for (int nthreads : {1, 2, 3, 8}) {
    for (const stopcase& c : cases) {
      SCOPED_TRACE(std::to_string(nthreads) + " threads, " + c.message);
      const walkrecord r = walk(nindiv, 4, nthreads, c.checkstop, c.visitstop);
      EXPECT_EQ(stopmessage(r.stop), c.message);
      EXPECT_EQ(r.early, 0);
      for (std::size_t p = 0; p < r.visited.size(); ++p) {
        const std::vector<std::int64_t>& part = r.visited[p];
        for (std::size_t k = 0; k < part.size(); ++k) ASSERT_EQ(part[k], static_cast<std::int64_t>(k) + 1);
        const std::int64_t walked = static_cast<std::int64_t>(part.size());
        if (c.at == c.checkstop || p == 0) {
          EXPECT_EQ(walked, c.at - 1) << "part " << p;
        } else {
          EXPECT_GE(walked, c.at - 1) << "part " << p;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tvx
