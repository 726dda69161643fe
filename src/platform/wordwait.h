// Sleeping in the kernel until a 32-bit word changes, for a time at most: the wait of a thread
// that has no work until another hands it some, and that looks again after a while on its
// own (the system's futex, which the atomic wait of the standard library also uses but
// without a time limit).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tvx {

// Sleeps while word holds seen, for at most timeout; returns at once when it does not hold
// seen. May return early without a change (a signal, a spurious wake-up): the caller looks
// at the word again.
void sleeponword(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::microseconds timeout);

// Wakes the threads that sleep on word (after the caller has changed it): at most most of
// them, every one when most is 0.
void wakeonword(std::atomic<std::uint32_t>& word, int most = 0);

// Tells the processor that this thread is spinning, waiting for a word to change.
inline void cpupause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace tvx
