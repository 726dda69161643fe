// The auto-similarity and the sums of the equivalent numbers side by side: reports.h.
//
// The auto-similarity walks the individuals on one thread (its sums add every individual's
// terms in code order); the equivalent-number sums are a second such walk that reads the same
// tables and writes only its own sums, so with a second thread it runs at the same time. The
// reports are still written one after the other, in the order of the steps, by the thread
// that writes every output: the auto-similarity report now, the equivalent-numbers report
// later, at its own step.
#include <omp.h>

#include <exception>

#include "platform/threads.h"
#include "reports/equivalentnumbers.h"
#include "reports/reports.h"

namespace tvx {

void computeautosimilarity(const typeindividuals& individuals, std::int32_t nindiv,
                           const typeefftrait& efftrait, const typebasepop& basepop,
                           equivalentsumsahead& ahead) {
  if (threadcount() < 2) {
    computeautosimilarity(individuals, nindiv, efftrait, basepop);
    return;
  }
  // Nothing may leave a parallel region: each side keeps what stopped it. The thread that
  // started the run (thread 0) writes the auto-similarity report, as it writes every output;
  // the second thread makes the sums (thread 0 makes them too when the team has one thread).
  std::exception_ptr autosimstop;
#pragma omp parallel num_threads(2)
  {
    if (omp_get_thread_num() == 0) {
      try {
        computeautosimilarity(individuals, nindiv, efftrait, basepop);
      } catch (...) {
        autosimstop = std::current_exception();
      }
    }
    if (omp_get_thread_num() == 1 || omp_get_num_threads() == 1) {
      try {
        ahead.sums = sumequivalentnumbers(individuals, nindiv, efftrait.nefftr, basepop.npop);
      } catch (...) {
        ahead.stop = std::current_exception();
      }
    }
  }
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
