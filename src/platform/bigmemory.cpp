// Large blocks of memory on huge pages: the program's operator new and operator delete.
//
// The big arrays of a run (the table of individuals, the map of IDs, the Q rows, the working
// arrays of the analyses) are filled right after they are allocated, and the first write to
// fresh memory costs a page fault per page. On virtual machines such a fault is slow, and a
// national pedigree fills gigabytes; 2 MB pages need 512 times fewer faults than 4 KB ones.
// So every block of at least 2 MB that operator new hands out is aligned to 2 MB, rounded up
// to whole 2 MB, and advised for huge pages (a system that refuses them only costs speed).
// The advice pays for more than the faults: the ID map, the Q rows and the analyses'
// tables are read at random, and on 4 KB pages nearly every such read also misses the
// translation cache (a 10-million-animal run took twice as long without the advice, in
// reading the pedigree as in the Q matrix).
// Smaller blocks come from malloc as usual. Every block goes back with free. (A sanitizer
// build links the sanitizer's own operator new, which takes the place of this one.)
#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t hugepage = std::size_t{1} << 21;

// A block of at least bytes, or nullptr.
void* allocateblock(std::size_t bytes) {
  if (bytes < hugepage) return std::malloc(bytes > 0 ? bytes : 1);
  const std::size_t whole = (bytes + hugepage - 1) / hugepage * hugepage;
  if (whole < bytes) return nullptr;  // the rounding overflowed
  void* p = std::aligned_alloc(hugepage, whole);
  if (p != nullptr) ::madvise(p, whole, MADV_HUGEPAGE);
  return p;
}

}  // namespace

// Returns a block of at least bytes. When none can be had, calls the new handler and tries
// again for as long as there is one; without one, throws std::bad_alloc.
void* operator new(std::size_t bytes) {
  for (;;) {
    if (void* p = allocateblock(bytes)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
