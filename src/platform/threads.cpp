// How many threads the run's parallel steps use; see threads.h.
#include "platform/threads.h"

#include <omp.h>

namespace tvx {

int threadcount() {
  const int n = omp_get_max_threads();
  return n > 0 ? n : 1;
}

}  // namespace tvx
