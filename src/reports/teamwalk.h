// How the reports spread their sums over threads without changing a bit of them.
//
// Every sum over individuals adds its terms in internal-code order 1..nindiv. The reports
// therefore split the sums, never the individuals: the sums fall into parts (ranges of base
// populations or of pairs of them), and each part walks every individual in code order,
// adding only to its own sums (walkparts). The caller makes the parts contiguous and of about
// equal shares of the expected work; however many threads there are, every sum gets the
// same terms in the same order.
//
// What the reports check of the table of individuals (Q rows in order, presence flags 0 or
// 1) is checked once, by a check that leads the parts a few steps ahead, so that the parts
// need no checks of their own. A stop (an internal error, a failed allocation) must not
// leave a thread: each thread keeps the stop it meets with the individual it met it at
// (firststop), the walk goes on only up to that individual, and the caller raises the
// earliest after the parallel region: the stop that a walk in code order, checking each
// individual and then adding it to every part, meets first.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <span>
#include <vector>


namespace tvx {

// The earliest stop that the threads of a team met: the individual it was met at and its
// rank among the stops of that individual (0 for its check, 1 + p for part p).
struct firststop {
  std::int64_t at = std::numeric_limits<std::int64_t>::max();
  std::int64_t rank = 0;
  std::exception_ptr error;
};

// Keeps error, met at individual at with the given rank, in stop unless stop holds one met
// earlier (at a smaller individual, or at the same one with a smaller rank). Safe to call
// from several threads at once.
void keepfirststop(firststop& stop, std::int64_t at, std::int64_t rank, std::exception_ptr error);

// Raises the stop kept in stop, if any.
void raisefirststop(const firststop& stop);

// Individuals in one step of a walk (walkparts), a power of two: about 8,192 Q rows of ten
// entries, about a megabyte with the rest of what the reports read of them.
constexpr std::int64_t walkstep = 8192;

// What a check finds out about an individual for the parts (where their base populations
// begin in its Q row) is kept in a ring with a place per individual of the check's lead:
// while a part visits individual i, the check has not gone so far ahead that it wrote to
// i's place again. With several parts, the check may lead the part that has come least far
// by as many steps as a ring of about ringbytes holds, within 8 and 64 steps: a part whose
// thread the system holds back for a while does not stop the others. A single part needs
// no more than 8. The lead is a power of two.
constexpr std::int64_t ringbytes = std::int64_t{8} << 20;

// The steps the check may lead for nparts parts and placebytes bytes per place of the ring.
std::int64_t checklead(std::size_t nparts, std::size_t placebytes);

// How far the parts may spread: no part takes a step that begins spread steps or more after
// the part that has come least far, so that the parts read each individual from the
// shared cache, close together in time, instead of each from memory.
constexpr std::int64_t partspread = 3;

// How far a walk has come, shared by the threads of a team. The check goes step by step,
// several steps at once on several threads; the parts follow over the steps checked so far,
// each walked by one thread at a time. The members are guarded by lock; a thread that finds
// nothing to take waits for changed.
struct partprogress {
  std::mutex lock;
  std::condition_variable changed;
  std::int64_t lead = 8;           // steps the check may lead the part that has come least far
  std::int64_t nextcheck = 1;      // first individual of the next step to check
  std::int64_t checked = 1;        // the steps before it are checked (or ended at a stop)
  std::vector<char> checkdone;     // per step of the check's lead (step number modulo
                                   // lead): checked, not yet counted in checked
  std::vector<std::int64_t> next;  // per part: the first individual it has not walked yet
  std::vector<char> busy;          // per part: a thread is walking a step of it
  std::int64_t stopat = std::numeric_limits<std::int64_t>::max();  // earliest individual at
                                   // which a stop was met: nothing walks it or beyond

  // Places in the ring, and the place of individual i (1..).
  std::size_t ringsize() const { return static_cast<std::size_t>(lead * walkstep); }
  std::size_t ringplace(std::int64_t i) const { return static_cast<std::size_t>((i - 1) & (lead * walkstep - 1)); }
};

// Sets up progress for the check and nparts parts, all at individual 1, with a ring of
// placebytes bytes per place.
void startparts(partprogress& progress, std::size_t nparts, std::size_t placebytes);

// A step that a thread takes to walk (takestep).
struct stepofwalk {
  bool check = false;      // a step of the check
  int part = -1;           // else the part (0..nparts-1) whose step it is
  std::int64_t first = 0;  // the step's first and last individual
  std::int64_t last = 0;
  bool done = false;       // nothing is left to take: the walk is over
};

// Takes a step for the calling thread: the next step of the check, when it leads the part
// that has come least far by fewer than progress.lead steps; otherwise the next step of the
// part that has come least far of those that no thread is walking, whose next step has been
// checked and lies within partspread steps of the part that has come least far. No step
// goes as far as an individual at which a stop was met. Waits while there is nothing to
// take and the walk is not over.
stepofwalk takestep(partprogress& progress, std::int64_t nindiv);

// Ends the step taken, whose walk went on up to individual next (excluded); stopped: it met
// a stop at individual next.
void endstep(partprogress& progress, const stepofwalk& step, std::int64_t next, bool stopped);

// Called by every thread of a parallel region, on progress set up by startparts for
// nparts parts: walks the individuals 1..nindiv in code order, walkstep individuals at a
// time, calling check(i) once for every individual and visit(part, i) for every part
// 0..nparts-1 and individual, never before check(i) has returned. Steps of the check may
// run on several threads at once; each part is walked by one thread at a time, its steps in
// order. A thread that ends a step takes the next step of the check or of the part that has
// come least far. So the check and the parts keep close together and the parts read each
// individual from the shared cache; a part whose thread the system holds back keeps the
// others waiting only once they are partspread steps ahead, and the check goes on. A stop
// that check or visit raises is kept in stop with the individual it was met at; from then
// on neither the check nor a part walks that individual or those after it, while the parts
// walk the individuals before it (a stop met there is earlier and is kept in its place).
template <class Check, class Visit>
void walkparts(std::int64_t nindiv, partprogress& progress, firststop& stop, Check&& check,
               Visit&& visit) {
  for (;;) {
    const stepofwalk step = takestep(progress, nindiv);
    if (step.done) return;
    std::int64_t i = step.first;
    bool stopped = false;
    try {
      if (step.check) {
        for (; i <= step.last; ++i) check(i);
      } else {
        for (; i <= step.last; ++i) visit(step.part, i);
      }
    } catch (...) {
      keepfirststop(stop, i, step.check ? 0 : 1 + step.part, std::current_exception());
      stopped = true;
    }
    endstep(progress, step, i, stopped);
  }
}

}  // namespace tvx
