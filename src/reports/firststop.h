// The first stop that the threads of a parallel report meet. A stop (an internal error, a
// failed allocation) must not leave an OpenMP thread: each thread keeps the stop it meets
// with the individual it met it at, and the caller raises the earliest after the parallel
// region, so that the run ends as a walk of the individuals in code order would.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>

namespace tvx {

// The earliest stop kept so far and the individual it was met at.
struct firststop {
  std::int64_t at = std::numeric_limits<std::int64_t>::max();
  std::exception_ptr error;
};

// Keeps error, met at individual at, in stop unless stop holds one met at an earlier or the
// same individual. Safe to call from several threads at once.
void keepfirststop(firststop& stop, std::int64_t at, std::exception_ptr error);

// Raises the stop kept in stop, if any.
void raisefirststop(const firststop& stop);

}  // namespace tvx
