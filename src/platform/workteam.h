// The run's worker threads: a team started once, when the run begins, and handed to every
// step that runs in parallel. The thread that starts the team (its owner) is worker 0 of
// every job; the others wait for work between the steps without taking a processor from
// anyone (they spin a short while, then sleep), so a run beside other work on a busy machine
// costs the others nothing while it is not parallel. Worker threads take no signals but
// those of their own faults: a signal sent to the process goes to the owner.
//
// Entry points: onworkers (a job of n parts, body(worker) for worker 0..n-1) and forpieces
// (a loop whose items are handed out in pieces to whichever worker is free). A job's part 0
// runs on the owner; each other part runs on whichever thread of the team claims it first,
// the owner's included once its own part is done. So a worker thread that has not started
// when the work runs out holds nothing up (the operating system may keep a thread off its
// processor for milliseconds); one that has started holds up only the part or piece it
// holds. Two parts may run one after the other on one thread but never at once, so state
// kept per worker index is never shared; parts must not wait for one another. Both return
// when every part is done, and raise there the exception that left a part, if any.
//
// A call made from inside a part, or from a thread other than the owner, runs one part only,
// on the calling thread (as a call for one worker does): inside part w it is part w, so that
// it uses the state of the part it runs in and no other; elsewhere part 0. A caller of
// onworkers whose parts do different work must see to the parts that did not run.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

namespace tvx {

// How a worker without work waits: a short spin before sleeping (the default), spinning
// until work comes (active), or sleeping at once (passive).
enum class waitpolicy { brief, active, passive };

// A thread's wake-up word and the part it runs, alone on a cache line. Slot 0 is the
// owner's, slot t (1..size-1) that of worker thread t.
struct alignas(64) workerslot {
  std::atomic<std::uint32_t> signal{0};  // raised by one each time the thread is woken
  int part = -1;                         // the part of a job the thread runs, -1 none; read
                                         // and written only by the slot's own thread
};

// The team. Made by startteam, which starts its threads; the workers run until the team is
// destroyed, which stops and joins them. Not copied or moved: the workers hold its address.
struct workteam {
  workteam() = default;
  workteam(const workteam&) = delete;
  workteam& operator=(const workteam&) = delete;
  ~workteam();

  int size = 1;                                 // workers, the owner's thread included
  waitpolicy wait = waitpolicy::brief;          // how the workers wait
  pthread_t owner{};                            // the thread that started the team
  std::unique_ptr<workerslot[]> slots;          // 0..size-1, see workerslot
  std::vector<std::exception_ptr> failures;     // 0..size-1: what left each part of the job
  void (*call)(void* context, int worker) = nullptr;  // the job under way, set by the owner
  void* context = nullptr;                      //   before it publishes the job
  // The job under way: its number (the high 32 bits), its parts (16 bits) and the next part
  // to be claimed (the low 16 bits). A job whose parts are all claimed offers nothing, and a
  // thread that comes late sees by the number that a job it looked at has ended.
  std::atomic<std::uint64_t> job{0};
  std::atomic<int> unfinished{0};               // parts 1..n-1 of the job not yet done
  std::atomic<bool> closing{false};             // the workers are to end
  std::vector<pthread_t> threads;               // the worker threads, 1..size-1 in turn
  // For tests: called as onwake(onwakecontext, t) by worker thread t each time it wakes,
  // before it claims a part, when set before the first job.
  void (*onwake)(void* context, int thread) = nullptr;
  void* onwakecontext = nullptr;
};

// The most threads of a team: a job's part numbers take 16 bits.
constexpr int mostteamthreads = 0xffff;

// The threads, the caller's among them, whose workers' stacks and buffers fit their share of
// the address-space limit of the process (a sixteenth of it, at 5 MB a worker); SIZE_MAX when
// the process has no such limit. startteam starts no more.
std::size_t threadsthelimitallows();

// Starts up to wanted - 1 worker threads beside the caller's (wanted is at least 1) with the
// given way of waiting; the caller becomes the team's owner. Threads that the system
// refuses (a limit on memory or processes) are not a failure: the team is as large as the
// threads that started, one at the least.
void startteam(workteam& team, int wanted, waitpolicy wait = waitpolicy::brief);

// Runs call(context, worker) for workers 0..n-1 (n is cut to 1..team.size), part 0 on the
// calling thread; see the head of this file. Returns when every part has returned, and
// raises the exception of the lowest part that ended with one.
void runonworkers(workteam& team, int n, void (*call)(void* context, int worker), void* context);

// Runs body(worker) for workers 0..n-1; see runonworkers.
template <class Body>
void onworkers(workteam& team, int n, Body&& body) {
  using bodytype = std::remove_reference_t<Body>;
  runonworkers(
      team, n, [](void* context, int worker) { (*static_cast<bodytype*>(context))(worker); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

// Runs body(begin, end, worker) over items 0..count-1 cut in pieces of piece items (the last
// may be shorter), on up to n workers, each taking the next piece as soon as it is free; on
// one worker the pieces come in order. Which worker takes which piece is not fixed: a body's
// outcome must not depend on it.
template <class Body>
void forpieces(workteam& team, int n, std::size_t count, std::size_t piece, Body&& body) {
  if (piece == 0) piece = 1;
  const std::size_t npieces = count / piece + (count % piece != 0 ? 1 : 0);
  if (npieces == 0) return;
  const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 1)), npieces));
  std::atomic<std::size_t> next{0};
  onworkers(team, workers, [&](int worker) {
    for (std::size_t p = next.fetch_add(1, std::memory_order_relaxed); p < npieces;
         p = next.fetch_add(1, std::memory_order_relaxed))
      body(p * piece, std::min(count, (p + 1) * piece), worker);
  });
}

}  // namespace tvx
