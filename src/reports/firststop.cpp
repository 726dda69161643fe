// The first stop that the threads of a parallel report meet; see firststop.h.
#include "reports/firststop.h"

#include <utility>

namespace tvx {

void keepfirststop(firststop& stop, std::int64_t at, std::exception_ptr error) {
#pragma omp critical(tvxfirststop)
  {
    if (at < stop.at) {
      stop.at = at;
      stop.error = std::move(error);
    }
  }
}

void raisefirststop(const firststop& stop) {
  if (stop.error) std::rethrow_exception(stop.error);
}

}  // namespace tvx
