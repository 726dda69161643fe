// The auto-similarity and the sums of the equivalent numbers side by side: reports.h.
//
// The auto-similarity walks the individuals on one thread (its sums add every individual's
// terms in code order); the equivalent-number sums are a second such walk that reads the same
// tables and writes only its own sums, so with a second thread it runs at the same time. The
// reports are still written one after the other, in the order of the steps: the
// auto-similarity report by whichever thread takes its section, the equivalent-numbers
// report later, at its own step.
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
  // Nothing may leave a parallel region: each side keeps what stopped it.
  std::exception_ptr autosimstop;
#pragma omp parallel sections num_threads(2)
  {
#pragma omp section
    {
      try {
        computeautosimilarity(individuals, nindiv, efftrait, basepop);
      } catch (...) {
        autosimstop = std::current_exception();
      }
    }
#pragma omp section
    {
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
