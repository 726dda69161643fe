// The run's worker threads; see workteam.h.
//
// Each worker thread sleeps on its own wake-up word. The owner sets the job's call, context
// and count of unfinished parts, publishes the job in the job word under a new number,
// raises the words of the threads the job needs, runs part 0, then claims parts like any
// worker, and waits for the count of unfinished parts to reach 0. A thread claims a part by
// raising the next-part field of the job word from the value it read (compare and
// exchange): the exchange fails when the job has changed since, and a job whose parts are
// all claimed offers none, so a thread that comes late never touches a job that has ended
// (its context lies in a frame of the owner's that may have returned). A job cannot end
// while a part of it is claimed and not done, so a thread that has claimed a part may read
// the job's call and context. Waiting spins on a word a short while first (a job that
// follows the last one closely finds its workers awake), then sleeps in the kernel until
// the word changes.
#include "platform/workteam.h"

#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <new>

#include "platform/wordwait.h"

namespace tvx {

namespace {

// A worker's stack: its calls are loops over tables, without deep calls or large arrays. A
// small stack leaves the memory that a limit per process allows to the run's tables.
constexpr std::size_t workerstackbytes = std::size_t{1} << 20;

// What a worker thread costs the address space beside its stack: the room that the steps
// keep per worker and that one thread would not need (the unused end of a block of parsed
// records of its own, its unfilled slice of Q rows).
constexpr std::size_t workerbufferbytes = std::size_t{4} << 20;

// Of an address-space limit per process, the share that the workers' stacks and buffers may
// take: a run that fits the limit on one thread with a little room to spare fits it on the
// threads it is given.
constexpr std::size_t workershareoflimit = 16;

// Rounds of the short spin before sleeping: some tens of microseconds, enough for the jobs
// that follow one another closely (the generations of a small pedigree) and short beside
// the time a busy machine's other work would lose to it.
constexpr int briefspins = 1000;

// Waits as the policy says until word no longer holds seen; returns the value it then holds.
template <class T>
T awaitchange(const std::atomic<T>& word, T seen, waitpolicy wait) {
  if (wait == waitpolicy::active) {
    for (;;) {
      const T now = word.load(std::memory_order_acquire);
      if (now != seen) return now;
      cpupause();
    }
  }
  if (wait == waitpolicy::brief) {
    for (int i = 0; i < briefspins; ++i) {
      const T now = word.load(std::memory_order_acquire);
      if (now != seen) return now;
      cpupause();
    }
  }
  for (;;) {
    const T now = word.load(std::memory_order_acquire);
    if (now != seen) return now;
    word.wait(seen, std::memory_order_acquire);
  }
}

// The job word of job number, with parts parts of which next is the next to be claimed.
std::uint64_t jobword(std::uint32_t number, int parts, int next) {
  return std::uint64_t{number} << 32 | static_cast<std::uint64_t>(parts) << 16 | static_cast<std::uint64_t>(next);
}
int jobparts(std::uint64_t word) { return static_cast<int>(word >> 16 & 0xffff); }
int jobnext(std::uint64_t word) { return static_cast<int>(word & 0xffff); }

// Claims the next part of the job under way for the calling thread; returns it, or -1 when
// the job's parts are all claimed (also when it has ended).
int claimpart(workteam& team) {
  std::uint64_t word = team.job.load(std::memory_order_acquire);
  while (jobnext(word) < jobparts(word))
    if (team.job.compare_exchange_weak(word, word + 1, std::memory_order_acquire, std::memory_order_acquire))
      return jobnext(word);
  return -1;
}

// Runs part of the job on the thread whose slot is own, and keeps what left it for the owner.
void runpart(workteam& team, workerslot& own, int part) {
  own.part = part;
  try {
    team.call(team.context, part);
  } catch (...) {
    team.failures[static_cast<std::size_t>(part)] = std::current_exception();
  }
  own.part = -1;
}

// Counts a part other than part 0 done; the last wakes the owner.
void finishpart(workteam& team) {
  if (team.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) team.unfinished.notify_one();
}

// Runs parts of the job under way on the thread whose slot is own for as long as any is left
// to claim.
void claimandrun(workteam& team, workerslot& own) {
  for (int part = claimpart(team); part >= 0; part = claimpart(team)) {
    runpart(team, own, part);
    finishpart(team);
  }
}

// What a worker thread is started with.
struct workerstart {
  workteam* team;
  int worker;
};

// A worker thread: waits to be woken, runs the parts of the job it can claim; ends when the
// team closes.
void* workermain(void* argument) {
  const workerstart start = *static_cast<workerstart*>(argument);
  delete static_cast<workerstart*>(argument);
  workteam& team = *start.team;
  workerslot& slot = team.slots[static_cast<std::size_t>(start.worker)];
  std::uint32_t seen = 0;
  for (;;) {
    seen = awaitchange(slot.signal, seen, team.wait);
    if (team.closing.load(std::memory_order_acquire)) return nullptr;
    if (team.onwake != nullptr) team.onwake(team.onwakecontext, start.worker);
    claimandrun(team, slot);
  }
}

// Wakes worker thread t for the job set in the team (or for closing).
void wake(workteam& team, int t) {
  workerslot& slot = team.slots[static_cast<std::size_t>(t)];
  slot.signal.fetch_add(1, std::memory_order_release);
  slot.signal.notify_one();
}

// The slot of the calling thread: the owner's, a worker thread's, or none (nullptr) for a
// thread outside the team.
workerslot* ownslot(workteam& team) {
  if (!team.slots) return nullptr;
  const pthread_t self = pthread_self();
  if (pthread_equal(self, team.owner)) return &team.slots[0];
  for (std::size_t t = 0; t < team.threads.size(); ++t)
    if (pthread_equal(self, team.threads[t])) return &team.slots[t + 1];
  return nullptr;
}

// The signals a worker thread starts with blocked: all but those of faults, which go to the
// thread that made them.
sigset_t workersignals() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
  return blocked;
}

}  // namespace

std::size_t threadsthelimitallows() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return 1 + static_cast<std::size_t>(limit.rlim_cur / workershareoflimit / (workerstackbytes + workerbufferbytes));
}

void startteam(workteam& team, int wanted, waitpolicy wait) {
  team.wait = wait;
  team.owner = pthread_self();
  const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(std::clamp(wanted, 1, mostteamthreads)),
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
  // A new thread starts with its creator's signal mask.
  const sigset_t blocked = workersignals();
  sigset_t ownmask;
  pthread_sigmask(SIG_BLOCK, &blocked, &ownmask);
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
  pthread_sigmask(SIG_SETMASK, &ownmask, nullptr);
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
  workerslot* own = ownslot(team);
  // One part, a call from inside a part or from a thread other than the owner: the calling
  // thread does it all, as the part it runs, if any.
  if (n == 1 || own != &team.slots[0] || own->part >= 0) {
    call(context, own != nullptr && own->part >= 0 ? own->part : 0);
    return;
  }
  team.call = call;
  team.context = context;
  team.unfinished.store(n - 1, std::memory_order_relaxed);
  const std::uint32_t number = static_cast<std::uint32_t>(team.job.load(std::memory_order_relaxed) >> 32) + 1;
  team.job.store(jobword(number, n, 1), std::memory_order_release);
  for (int t = 1; t < n; ++t) wake(team, t);
  runpart(team, *own, 0);
  claimandrun(team, *own);
  for (int left = team.unfinished.load(std::memory_order_acquire); left != 0;
       left = team.unfinished.load(std::memory_order_acquire))
    awaitchange(team.unfinished, left, team.wait);
  // The lowest part's failure is raised; every other is dropped.
  std::exception_ptr failure;
  for (int w = 0; w < n; ++w) {
    std::exception_ptr& f = team.failures[static_cast<std::size_t>(w)];
    if (f && !failure) failure = f;
    f = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tvx
