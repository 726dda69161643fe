// Sleeping in the kernel until a word changes; see wordwait.h.
#include "platform/wordwait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace tvx {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the word itself");

void sleeponword(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::microseconds timeout) {
  const long long us = timeout.count() > 0 ? timeout.count() : 0;
  const timespec limit{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  // The kernel compares the word with seen under its own lock and sleeps only when it still
  // holds it, so a change made before the sleep is never missed.
  ::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &limit, nullptr, 0);
}

void wakeonword(std::atomic<std::uint32_t>& word, int most) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, most > 0 ? most : INT_MAX, nullptr,
            nullptr, 0);
}

}  // namespace tvx
