// How many threads the run's parallel steps use: every processor the process may run on,
// unless OMP_NUM_THREADS says otherwise (the convention of evaluation programs). The steps
// split their work so that every output is the same whatever the number of threads.
#pragma once

namespace tvx {

// The number of threads a parallel step runs on (at least 1).
int threadcount();

}  // namespace tvx
