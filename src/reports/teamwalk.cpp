// How the reports spread their sums over threads; see teamwalk.h.
#include "reports/teamwalk.h"

#include <algorithm>

namespace tvx {

void keepfirststop(firststop& stop, std::int64_t at, std::int64_t rank, std::exception_ptr error) {
#pragma omp critical(tvxfirststop)
  {
    if (at < stop.at || (at == stop.at && rank < stop.rank)) {
      stop.at = at;
      stop.rank = rank;
      stop.error = std::move(error);
    }
  }
}

void raisefirststop(const firststop& stop) {
  if (stop.error) std::rethrow_exception(stop.error);
}

std::int64_t checklead(std::size_t nparts, std::size_t placebytes) {
  std::int64_t lead = 8;
  const std::int64_t bytesperstep = walkstep * static_cast<std::int64_t>(std::max<std::size_t>(placebytes, 1));
  while (nparts > 1 && lead < 64 && 2 * lead * bytesperstep <= ringbytes) lead *= 2;
  return lead;
}

void startparts(partprogress& progress, std::size_t nparts, std::size_t placebytes) {
  progress.lead = checklead(nparts, placebytes);
  progress.nextcheck = 1;
  progress.checked = 1;
  progress.checkdone.assign(static_cast<std::size_t>(progress.lead), 0);
  progress.next.assign(nparts, 1);
  progress.busy.assign(nparts, 0);
  progress.stopat = std::numeric_limits<std::int64_t>::max();
}

stepofwalk takestep(partprogress& progress, std::int64_t nindiv) {
  std::unique_lock<std::mutex> guard(progress.lock);
  for (;;) {
    // Nothing walks beyond nindiv nor the individual of the earliest stop.
    const std::int64_t end = std::min(nindiv + 1, progress.stopat);
    const std::vector<std::int64_t>& next = progress.next;
    // The part that has come least far of those not at the end, then the least far of
    // those free to take a step.
    std::int64_t least = end;
    for (std::int64_t first : next) least = std::min(least, first);
    int free = -1;
    for (std::size_t p = 0; p < next.size(); ++p) {
      if (next[p] >= end || progress.busy[p] != 0 || next[p] >= least + partspread * walkstep) continue;
      const bool checked = std::min(next[p] + walkstep, nindiv + 1) <= progress.checked;
      if (checked && (free < 0 || next[p] < next[static_cast<std::size_t>(free)])) free = static_cast<int>(p);
    }
    stepofwalk step;
    if (progress.nextcheck < end && progress.nextcheck < least + progress.lead * walkstep) {
      step.check = true;
      step.first = progress.nextcheck;
      step.last = std::min(step.first + walkstep, end) - 1;
      progress.nextcheck += walkstep;
      return step;
    }
    if (free >= 0) {
      step.part = free;
      step.first = next[static_cast<std::size_t>(free)];
      step.last = std::min(step.first + walkstep, end) - 1;
      progress.busy[static_cast<std::size_t>(free)] = 1;
      return step;
    }
    // Over when the check has nothing left and every part has come to the end. A part
    // short of the end waits for a check step under way (every step before the end has
    // been taken) or for its own step under way.
    if ((progress.nextcheck >= end) && least >= end) return {.done = true};
    progress.changed.wait(guard);
  }
}

void endstep(partprogress& progress, const stepofwalk& step, std::int64_t next, bool stopped) {
  // The place of the check's step that begins at individual first.
  auto place = [&](std::int64_t first) { return static_cast<std::size_t>((first - 1) / walkstep % progress.lead); };
  {
    std::lock_guard<std::mutex> guard(progress.lock);
    if (stopped) progress.stopat = std::min(progress.stopat, next);
    if (step.check) {
      // The step counts as checked once the steps before it are. A step ended at a stop
      // counts too: the stop, set above, keeps every walk short of its individual.
      progress.checkdone[place(step.first)] = 1;
      while (progress.checked < progress.nextcheck && progress.checkdone[place(progress.checked)] != 0) {
        progress.checkdone[place(progress.checked)] = 0;
        progress.checked += walkstep;
      }
    } else {
      progress.next[static_cast<std::size_t>(step.part)] = next;
      progress.busy[static_cast<std::size_t>(step.part)] = 0;
    }
  }
  progress.changed.notify_all();
}

}  // namespace tvx
