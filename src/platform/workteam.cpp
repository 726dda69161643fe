// The run's worker threads; see workteam.h.
//
// Each worker thread sleeps on its own wake-up word; the caller raises the words of the
// workers a job needs, runs worker 0's part itself and then waits for the count of
// unfinished workers to reach 0. Waiting spins on the word a short while first (a job that
// follows the last one closely finds its workers awake), then sleeps in the kernel until the
// word changes.
#include "platform/workteam.h"

#include <sys/resource.h>

#include <climits>
#include <new>

namespace tvx {

namespace {

// A worker's stack: its calls are loops over tables, without deep calls or large arrays. A
// small stack leaves the memory that a limit per process allows to the run's tables.
constexpr std::size_t workerstackbytes = std::size_t{1} << 20;

// Of an address-space limit per process, the share that the workers' stacks may take.
constexpr std::size_t stackshareoflimit = 16;

// Rounds of the short spin before sleeping: some tens of microseconds, enough for the jobs
// that follow one another closely (the generations of a small pedigree) and short beside
// the time a busy machine's other work would lose to it.
constexpr int briefspins = 1000;

// Tells the processor that this thread is spinning.
inline void cpurelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits as the policy says until word no longer holds seen; returns the value it then holds.
template <class T>
T awaitchange(const std::atomic<T>& word, T seen, waitpolicy wait) {
  if (wait != waitpolicy::passive) {
    for (int i = 0; wait == waitpolicy::active || i < briefspins; ++i) {
      const T now = word.load(std::memory_order_acquire);
      if (now != seen) return now;
      cpurelax();
    }
  }
  for (;;) {
    const T now = word.load(std::memory_order_acquire);
    if (now != seen) return now;
    word.wait(seen, std::memory_order_acquire);
  }
}

// What a worker thread is started with.
struct workerstart {
  workteam* team;
  int worker;
};

// A worker thread: waits for a job, runs its part, counts itself done; ends when the team
// closes.
void* workermain(void* argument) {
  const workerstart start = *static_cast<workerstart*>(argument);
  delete static_cast<workerstart*>(argument);
  workteam& team = *start.team;
  workerslot& slot = team.slots[static_cast<std::size_t>(start.worker)];
  std::uint32_t seen = 0;
  for (;;) {
    seen = awaitchange(slot.signal, seen, team.wait);
    if (team.closing.load(std::memory_order_acquire)) return nullptr;
    try {
      team.call(team.context, start.worker);
    } catch (...) {
      team.failures[static_cast<std::size_t>(start.worker)] = std::current_exception();
    }
    if (team.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) team.unfinished.notify_one();
  }
}

// Wakes worker w for the job set in the team (or for closing).
void wake(workteam& team, int w) {
  workerslot& slot = team.slots[static_cast<std::size_t>(w)];
  slot.signal.fetch_add(1, std::memory_order_release);
  slot.signal.notify_one();
}

// The threads, the caller's among them, whose workers' stacks fit the address-space limit of
// the process, if it has one.
std::size_t threadsthelimitallows() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return 1 + static_cast<std::size_t>(limit.rlim_cur / stackshareoflimit / workerstackbytes);
}

}  // namespace

void startteam(workteam& team, int wanted, waitpolicy wait) {
  team.wait = wait;
  const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 1)),
                                                 threadsthelimitallows());
  try {
    team.slots.reset(new workerslot[most]);
    team.failures.assign(most, nullptr);
    team.threads.reserve(most - 1);
  } catch (const std::bad_alloc&) {
    team.size = 1;  // no room even for the team's bookkeeping: the run goes on on one thread
    return;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setstacksize(&attributes, std::max<std::size_t>(workerstackbytes, PTHREAD_STACK_MIN));
  for (std::size_t w = 1; w < most; ++w) {
    workerstart* start = new (std::nothrow) workerstart{&team, static_cast<int>(w)};
    pthread_t thread;
    if (start == nullptr) break;
    if (pthread_create(&thread, &attributes, workermain, start) != 0) {
      delete start;
      break;  // the system gives no more threads: the team is those that started
    }
    team.threads.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  team.size = 1 + static_cast<int>(team.threads.size());
}

workteam::~workteam() {
  closing.store(true, std::memory_order_release);
  for (std::size_t w = 1; w <= threads.size(); ++w) wake(*this, static_cast<int>(w));
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
}

void runonworkers(workteam& team, int n, void (*call)(void* context, int worker), void* context) {
  n = std::clamp(n, 1, team.size);
  bool idle = false;
  // One worker, or a call from inside a job: the calling thread does it all.
  if (n == 1 || !team.busy.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
    call(context, 0);
    return;
  }
  team.call = call;
  team.context = context;
  team.unfinished.store(n - 1, std::memory_order_relaxed);
  for (int w = 1; w < n; ++w) wake(team, w);
  std::exception_ptr failure;
  try {
    call(context, 0);
  } catch (...) {
    failure = std::current_exception();
  }
  for (int left = team.unfinished.load(std::memory_order_acquire); left != 0;
       left = team.unfinished.load(std::memory_order_acquire))
    awaitchange(team.unfinished, left, team.wait);
  // The lowest worker's failure is raised; every other is dropped.
  for (int w = 1; w < n; ++w) {
    std::exception_ptr& f = team.failures[static_cast<std::size_t>(w)];
    if (f && !failure) failure = f;
    f = nullptr;
  }
  team.busy.store(false, std::memory_order_release);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tvx
