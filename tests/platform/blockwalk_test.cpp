// The walk of parts over blocks: every block is added to every part once, in block order,
// after it was checked and from a buffer that holds it; a thread held inside a part's block,
// or inside a check, holds up nothing but that part (the others finish, the check is done
// again, the part is shared out by splitting once it is let go); a part left behind does not
// hold up the others when it goes on, is shared by the threads they leave idle, and is
// waited for again once it has caught up; a stop or a failure ends the walk on every thread.
// The parts are ranges of columns, each column a list of the blocks added to it.
//
// A test that holds a thread waits for the hold itself before it looks at what the hold
// does: any thread may lose its processor for longer than a stall takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/blockwalk.h"
#include "platform/workteam.h"

namespace tvx {
namespace {

// The walk's work as a test sees it: nparts parts of columns per part columns each, the
// buffers' blocks, and what was checked and added.
struct fakework {
  std::int64_t nblocks = 0;
  int columns = 0;
  std::vector<std::pair<int, int>> range;           // per part: columns first..end-1
  std::vector<std::atomic<std::int64_t>> buffer;    // per buffer: the block checked into it
  std::vector<std::atomic<int>> checks;             // per block: checks done
  std::vector<std::vector<std::int64_t>> added;     // per column: the blocks added, in turn
  std::atomic<std::int64_t> stopat{-1};             // a check of this block meets a stop
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> badbuffer{0};           // sums from a buffer that did not hold the block
  std::atomic<std::int64_t> unchecked{0};           // sums of a block not checked
  std::function<void(int r, std::int64_t b)> onsum;       // called as a sum begins
  std::function<void(std::int64_t b, int k)> oncheck;     // called as a check begins

  fakework(int nparts, int mostparts, int perpart, std::int64_t blocks, int buffers)
      : nblocks(blocks), columns(nparts * perpart), range(static_cast<std::size_t>(mostparts)),
        buffer(static_cast<std::size_t>(buffers)), checks(static_cast<std::size_t>(blocks)),
        added(static_cast<std::size_t>(nparts * perpart)) {
    for (int r = 0; r < nparts; ++r) range[static_cast<std::size_t>(r)] = {r * perpart, (r + 1) * perpart};
    for (auto& b : buffer) b.store(-1);
  }

  blockwork work() {
    blockwork w;
    w.context = this;
    w.check = [](void* c, std::int64_t b, int k) {
      fakework& f = *static_cast<fakework*>(c);
      if (f.oncheck) f.oncheck(b, k);
      f.buffer[static_cast<std::size_t>(k)].store(b);
      f.checks[static_cast<std::size_t>(b)].fetch_add(1);
      if (b == f.stopat.load()) f.stop.store(true);
    };
    w.sum = [](void* c, int r, std::int64_t b, int k) {
      fakework& f = *static_cast<fakework*>(c);
      if (f.onsum) f.onsum(r, b);
      if (f.buffer[static_cast<std::size_t>(k)].load() != b) f.badbuffer.fetch_add(1);
      if (f.checks[static_cast<std::size_t>(b)].load() == 0) f.unchecked.fetch_add(1);
      const auto [first, end] = f.range[static_cast<std::size_t>(r)];
      for (int col = first; col < end; ++col) f.added[static_cast<std::size_t>(col)].push_back(b);
      std::this_thread::yield();  // a buffer taken for another block meanwhile would show below
      if (f.buffer[static_cast<std::size_t>(k)].load() != b) f.badbuffer.fetch_add(1);
    };
    w.split = [](void* c, int r, int n) {
      fakework& f = *static_cast<fakework*>(c);
      auto& [first, end] = f.range[static_cast<std::size_t>(r)];
      if (end - first < 2) return false;
      const int middle = first + (end - first) / 2;
      f.range[static_cast<std::size_t>(n)] = {middle, end};
      end = middle;
      return true;
    };
    w.stopped = [](void* c) { return static_cast<fakework*>(c)->stop.load(); };
    return w;
  }

  // Every column has blocks 0..nblocks-1 in order (up to upto, when given).
  void expectwhole(std::int64_t upto = -1) const {
    const std::int64_t n = upto < 0 ? nblocks : upto;
    for (int col = 0; col < columns; ++col) {
      const auto& got = added[static_cast<std::size_t>(col)];
      ASSERT_GE(static_cast<std::int64_t>(got.size()), n) << "column " << col;
      if (upto < 0) {
        ASSERT_EQ(static_cast<std::int64_t>(got.size()), n) << "column " << col;
      }
      for (std::int64_t b = 0; b < static_cast<std::int64_t>(got.size()); ++b)
        ASSERT_EQ(got[static_cast<std::size_t>(b)], b) << "column " << col;
    }
    EXPECT_EQ(badbuffer.load(), 0);
    EXPECT_EQ(unchecked.load(), 0);
  }
};

// Runs the walk of f on a team of threads threads, on a thread of its own (the team's owner);
// returns that thread.
std::thread walkon(blockwalk& w, fakework& f, int threads, std::exception_ptr* failure = nullptr) {
  return std::thread([&w, &f, threads, failure] {
    workteam team;
    startteam(team, threads);
    const blockwork work = f.work();
    try {
      onworkers(team, threads, [&](int) { walkblocks(w, work); });
    } catch (...) {
      if (failure != nullptr) *failure = std::current_exception();
    }
  });
}

// Waits for done to hold, a minute at most: what the tests wait for comes sooner however busy
// the machine, unless the walk is at fault.
bool waitfor(const std::function<bool()>& done) {
  for (int ms = 0; ms < 60000; ++ms) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(BlockWalk, EveryBlockOfEveryPartOnceInOrder) {
  for (int threads : {1, 2, 3, 8}) {
    workteam team;
    startteam(team, threads);
    for (int nparts : {1, 3, 8})
      for (std::int64_t nblocks : {0, 1, 5, 100})
        for (int ahead : {1, 2, 16}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(nparts) + " parts, " +
                       std::to_string(nblocks) + " blocks, " + std::to_string(ahead) + " ahead");
          blockwalk w;
          startblockwalk(w, nparts, 4 * nparts, nblocks, ahead, team.size);
          // A thread that loses its processor (a busy machine) leaves its part behind soon.
          w.stallafter = std::chrono::microseconds(1000);
          fakework f(nparts, 4 * nparts, 4, nblocks, w.nbuffers);
          const blockwork work = f.work();
          onworkers(team, team.size, [&](int) { walkblocks(w, work); });
          f.expectwhole();
        }
  }
}

// A thread held inside part 0's block 10 (as the system may keep it off its processor): the
// other parts get every block meanwhile; let go, part 0 is split and shared.
TEST(BlockWalk, AThreadHeldInAPartHoldsUpOnlyThatPart) {
  for (int threads : {2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    constexpr int nparts = 4;
    blockwalk w;
    startblockwalk(w, nparts, 64, 200, 4, threads);
    w.stallafter = std::chrono::microseconds(1000);
    fakework f(nparts, 64, 8, 200, w.nbuffers);
    std::atomic<bool> holding{false}, release{false};
    f.onsum = [&](int r, std::int64_t b) {
      if (r == 0 && b == 10 && !holding.exchange(true)) waitfor([&] { return release.load(); });
    };
    std::thread walker = walkon(w, f, threads);
    // Part 0 may have been left behind before block 10 (its thread lost the processor): the
    // hold is waited for, and the others finish while it lasts.
    const bool held = waitfor([&] { return holding.load(); });
    const bool othersdone = waitfor([&] {
      return w.parts[1].nextblock.load() == 200 && w.parts[2].nextblock.load() == 200 &&
             w.parts[3].nextblock.load() == 200;
    });
    EXPECT_EQ(w.parts[0].nextblock.load(), held ? 10 : -1);
    release.store(true);
    walker.join();
    EXPECT_TRUE(held) << "part 0 never came to block 10";
    EXPECT_TRUE(othersdone) << "the other parts waited for the held one";
    EXPECT_GT(w.nparts.load(), nparts) << "the held part was not split once let go";
    f.expectwhole();
  }
}

// The walk of a part left behind from the start, as a stall leaves the part of a thread held
// in it, with no stall dealt with afterwards (so that the walk's own rules alone decide what
// follows): its first block is held until the others have each begun block firstuntil.
struct leftbehindwalk {
  static constexpr int nparts = 4;
  static constexpr std::int64_t nblocks = 200;
  blockwalk w;
  std::unique_ptr<fakework> f;
  std::int64_t firstuntil;
  std::atomic<bool> firstreleased{false};  // the others had begun block firstuntil when part 0's
                                           // first block went on (not a minute later)
  leftbehindwalk(int threads, std::int64_t until) : firstuntil(until) {
    startblockwalk(w, nparts, 64, nblocks, 4, threads);
    w.stallafter = std::chrono::hours(1);
    w.parts[0].leftbehind.store(true);
    f = std::make_unique<fakework>(nparts, 64, 8, nblocks, w.nbuffers);
  }
  // True when parts 1..3 each have block b or more next.
  bool othersfrom(std::int64_t b) const {
    return w.parts[1].nextblock.load() >= b && w.parts[2].nextblock.load() >= b && w.parts[3].nextblock.load() >= b;
  }
  // Called first by the test's onsum: holds part 0's first block.
  void holdfirst(int r, std::int64_t b) {
    if (r == 0 && b == 0) firstreleased.store(waitfor([&] { return othersfrom(firstuntil); }));
  }
};

// Part 0 left behind, then held at block 1 until the others are done: they do not wait for it,
// and then it is split so that the idle thread shares it.
TEST(BlockWalk, APartLeftBehindHoldsUpNoOtherAndIsSharedByTheIdleThreads) {
  leftbehindwalk l(2, 100);
  std::atomic<bool> othersdone{false};
  l.f->onsum = [&](int r, std::int64_t b) {
    l.holdfirst(r, b);
    if (r == 0 && b == 1) othersdone.store(waitfor([&] { return l.othersfrom(l.nblocks); }));
  };
  walkon(l.w, *l.f, 2).join();
  EXPECT_TRUE(l.firstreleased.load() && othersdone.load()) << "the others waited for the part left behind";
  EXPECT_GT(l.w.nparts.load(), l.nparts) << "the part left behind was not split once the others were done";
  l.f->expectwhole();
}

// Part 0 left behind until the others have begun block 60, where part 1 is held until part 0
// is waited for again: part 0 goes on with the idle threads, is waited for again once it has
// caught up with the others (from block 60 on), and they all go on together.
TEST(BlockWalk, APartLeftBehindIsWaitedForAgainOnceItHasCaughtUp) {
  leftbehindwalk l(3, 60);
  std::atomic<bool> caughtup{false};
  std::atomic<std::int64_t> firstwaitedfor{-1};  // the first block part 0 got while waited for
  l.f->onsum = [&](int r, std::int64_t b) {
    l.holdfirst(r, b);
    if (r == 0 && !l.w.parts[0].leftbehind.load()) {
      std::int64_t none = -1;
      firstwaitedfor.compare_exchange_strong(none, b);
    }
    if (r == 1 && b == 60) caughtup.store(waitfor([&] { return !l.w.parts[0].leftbehind.load(); }));
  };
  walkon(l.w, *l.f, 3).join();
  EXPECT_TRUE(l.firstreleased.load()) << "the others waited for the part left behind";
  EXPECT_TRUE(caughtup.load()) << "part 0 was never waited for again";
  EXPECT_GE(firstwaitedfor.load(), 60) << "part 0 was waited for again before it had caught up";
  l.f->expectwhole();
}

// A thread held inside the check of block 7: another thread checks it again, and every part
// gets every block while the first check is held; its buffer is never read.
TEST(BlockWalk, AThreadHeldInACheckHoldsUpNothing) {
  for (int threads : {2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    blockwalk w;
    startblockwalk(w, 3, 12, 60, 4, threads);
    w.stallafter = std::chrono::microseconds(1000);
    fakework f(3, 12, 2, 60, w.nbuffers);
    std::atomic<bool> holding{false}, release{false};
    f.oncheck = [&](std::int64_t b, int) {
      if (b == 7 && !holding.exchange(true)) waitfor([&] { return release.load(); });
    };
    std::thread walker = walkon(w, f, threads);
    const bool alldone = waitfor([&] {
      for (int r = 0; r < w.nparts.load() && r < w.mostparts; ++r)
        if (w.parts[r].exists.load() && w.parts[r].nextblock.load() < 60) return false;
      return true;
    });
    release.store(true);
    walker.join();
    EXPECT_TRUE(alldone) << "the parts waited for the held check";
    EXPECT_GE(f.checks[7].load(), 2);  // more when a busy machine stalls the walk again
    f.expectwhole();
  }
}

TEST(BlockWalk, AStopOrAFailureEndsTheWalkOnEveryThread) {
  {
    blockwalk w;
    startblockwalk(w, 4, 16, 100, 2, 3);
    fakework f(4, 16, 1, 100, w.nbuffers);
    f.stopat.store(20);
    walkon(w, f, 3).join();
    EXPECT_TRUE(f.stop.load());
    for (const auto& got : f.added) EXPECT_LE(got.size(), 20u);  // nothing from the stop on
  }
  {
    blockwalk w;
    startblockwalk(w, 4, 16, 100, 2, 3);
    fakework f(4, 16, 1, 100, w.nbuffers);
    f.onsum = [](int r, std::int64_t b) {
      if (r == 2 && b == 30) throw std::runtime_error("part 2, block 30");
    };
    std::exception_ptr failure;
    walkon(w, f, 3, &failure).join();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
  }
}

}  // namespace
}  // namespace tvx
