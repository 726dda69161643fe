// A hint to the processor to start loading memory that a loop will read or write soon: loops
// over the individuals that read their parents' entries, which lie anywhere in memory, ask
// for them some individuals ahead of their use so that the loads overlap.
#pragma once

namespace tvx {

// Asks the processor to start fetching the cache line that holds p, for reading. It never
// faults (p may point anywhere) and changes no result; where the compiler offers no such
// hint it does nothing. On x86-64 the instruction is written out: GCC takes a function whose
// only effect is __builtin_prefetch for one without effects and drops calls of it (helpers
// that prefetch a parent's row, when they are not inlined early).
inline void prefetch(const void* p) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// As prefetch, for a cache line that is about to be written (on x86-64 without a target of
// its own the compiler loads it as for reading, so this is prefetch there).
inline void prefetchforwrite(const void* p) {
#if defined(__GNUC__) && defined(__x86_64__)
  prefetch(p);
#elif defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  (void)p;
#endif
}

}  // namespace tvx
