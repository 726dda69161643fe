// The auto-similarity and the sums of the equivalent numbers side by side: reports.h.
//
// The auto-similarity walks the individuals on one thread (its sums add every individual's
// terms in code order); the equivalent-number sums are a second such walk that reads the same
// tables and writes only its own sums, so with a second worker it runs at the same time. The
// reports are still written one after the other, in the order of the steps, by the thread
// that writes every output: the auto-similarity report now, the equivalent-numbers report
// later, at its own step.
#include <exception>

#include "reports/equivalentnumbers.h"
#include "reports/reports.h"

namespace tvx {

void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           equivalentsumsahead& ahead, workteam& team) {
  if (team.size < 2) {
    computeautosimilarity(individuals, nindiv, efftrait, basepop);
    return;
  }
  // Each side keeps what stopped it. Worker 0, the thread that started the run, writes the
  // auto-similarity report, as it writes every output; worker 1 makes the sums, and when the
  // team had no second worker to give, this thread makes them afterwards.
  std::exception_ptr autosimstop;
  bool summed = false;
  auto makesums = [&] {
    try {
      ahead.sums = sumequivalentnumbers(individuals, nindiv, efftrait.nefftr, basepop.npop);
    } catch (...) {
      ahead.stop = std::current_exception();
    }
  };
  onworkers(team, 2, [&](int worker) {
    if (worker == 0) {
      try {
        computeautosimilarity(individuals, nindiv, efftrait, basepop);
      } catch (...) {
        autosimstop = std::current_exception();
      }
    } else {
      makesums();
      summed = true;
    }
  });
  if (!summed) makesums();
  ahead.made = true;
  if (autosimstop) std::rethrow_exception(autosimstop);
}

void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop,
                              equivalentsumsahead& ahead) {
  if (!ahead.made) {
    computeequivalentnumbers(individuals, nindiv, efftrait, basepop);
    return;
  }
  if (ahead.stop) std::rethrow_exception(ahead.stop);
  writeequivalentnumbers(ahead.sums, efftrait, basepop);
}

}  // namespace tvx
