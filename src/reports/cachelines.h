// Memory laid out by cache lines (64 bytes): sums that belong together in one line, and the
// working values of the threads of a parallel report in lines of their own, so that threads
// never write to the same line.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace tvx {

// Bytes in a cache line.
constexpr std::size_t cacheline = 64;

// Allocator of vectors that start on a cache-line boundary.
template <class T>
struct cachelineallocator {
  using value_type = T;
  static constexpr std::align_val_t alignment{cacheline};
  cachelineallocator() = default;
  template <class U>
  cachelineallocator(const cachelineallocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, alignment); }
  template <class U>
  bool operator==(const cachelineallocator<U>&) const { return true; }
};

// A vector in cache lines of its own: it starts on a line and, sized by ownlines, fills its
// last line, so that no other data shares its lines.
template <class T>
using linevector = std::vector<T, cachelineallocator<T>>;

// n elements of T rounded up to whole cache lines (at least one line).
template <class T>
std::size_t ownlines(std::size_t n) {
  constexpr std::size_t perline = cacheline / sizeof(T) > 0 ? cacheline / sizeof(T) : 1;
  return (n / perline + 1) * perline;
}

}  // namespace tvx
