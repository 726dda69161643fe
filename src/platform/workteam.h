// The run's worker threads: a team started once, when the run begins, and handed to every
// step that runs in parallel. The thread that starts the team is its worker 0; the others
// wait for work between the steps without taking a processor from anyone (they spin a short
// while, then sleep), so a run beside other work on a busy machine costs the others nothing
// while it is not parallel.
//
// Entry points: onworkers (one call per worker at once) and forpieces (a loop whose items are
// handed out in pieces to whichever worker is free, so that a worker that loses its processor
// holds up only the piece it holds). Both return when every worker is done, and raise there
// the exception that left a worker's call, if any. A call made from inside a worker's call
// runs on that thread alone.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace tvx {

// How a worker without work waits: a short spin before sleeping (the default), spinning
// until work comes (active), or sleeping at once (passive).
enum class waitpolicy { brief, active, passive };

// A worker's own wake-up word, alone on its cache line.
struct alignas(64) workerslot {
  std::atomic<std::uint32_t> signal{0};  // raised by one for each job the worker takes part in
};

// The team. Made by startteam, which starts its threads; the workers run until the team is
// destroyed, which stops and joins them. Not copied or moved: the workers hold its address.
struct workteam {
  workteam() = default;
  workteam(const workteam&) = delete;
  workteam& operator=(const workteam&) = delete;
  ~workteam();

  int size = 1;                                 // workers, the caller's thread included
  waitpolicy wait = waitpolicy::brief;          // how the workers wait
  std::unique_ptr<workerslot[]> slots;          // 1..size-1: the worker threads' wake-up words
  std::vector<std::exception_ptr> failures;     // 0..size-1: what left each worker's call
  void (*call)(void* context, int worker) = nullptr;  // the job under way
  void* context = nullptr;
  std::atomic<int> unfinished{0};               // workers of the job still in their call
  std::atomic<bool> busy{false};                // a job is under way
  std::atomic<bool> closing{false};             // the workers are to end
  std::vector<pthread_t> threads;               // the worker threads, 1..size-1 in turn
};

// Starts up to wanted - 1 worker threads beside the caller's (wanted is at least 1) with the
// given way of waiting. Threads that the system refuses (a limit on memory or processes) are
// not a failure: the team is as large as the threads that started, one at the least.
void startteam(workteam& team, int wanted, waitpolicy wait = waitpolicy::brief);

// Runs call(context, worker) for workers 0..n-1 at once (n is cut to 1..team.size); the
// caller's thread is worker 0. Returns when every call has returned, and raises the exception
// of the lowest worker whose call ended with one.
void runonworkers(workteam& team, int n, void (*call)(void* context, int worker), void* context);

// Runs body(worker) for workers 0..n-1 at once; see runonworkers.
template <class Body>
void onworkers(workteam& team, int n, Body&& body) {
  runonworkers(
      team, n, [](void* context, int worker) { (*static_cast<Body*>(context))(worker); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

// Runs body(begin, end, worker) over items 0..count-1 cut in pieces of piece items (the last
// may be shorter), on up to n workers, each taking the next piece as soon as it is free; on
// one worker the pieces come in order. Which worker takes which piece is not fixed: a body's
// outcome must not depend on it.
template <class Body>
void forpieces(workteam& team, int n, std::size_t count, std::size_t piece, Body&& body) {
  if (piece == 0) piece = 1;
  const std::size_t npieces = (count + piece - 1) / piece;
  if (npieces == 0) return;
  if (n > 1 && npieces > 1) {
    std::atomic<std::size_t> next{0};
    onworkers(team, static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), npieces)), [&](int worker) {
      for (std::size_t p = next.fetch_add(1, std::memory_order_relaxed); p < npieces;
           p = next.fetch_add(1, std::memory_order_relaxed))
        body(p * piece, std::min(count, (p + 1) * piece), worker);
    });
    return;
  }
  for (std::size_t p = 0; p < npieces; ++p) body(p * piece, std::min(count, (p + 1) * piece), 0);
}

}  // namespace tvx
