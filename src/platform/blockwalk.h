// A walk of parts over blocks that the threads of a team share: each part takes blocks
// 0..nblocks-1 in order (a part's sums take their terms in that order), one block at a time
// and one thread at a time; each block is checked, into one of a set of buffers, before a
// part takes it from there (once, but again for a part left behind after its buffer was used
// again); and the parts take about the same blocks at the same time, so
// that a block's data comes from memory once for all of them. The caller says what checking,
// summing and splitting are (blockwork); the walk says which thread does what, and when.
//
// The walk holds when the system keeps a thread off its processor (a busy machine) or stops
// it (a debugger): no thread waits for one that holds work while there is work it could do.
//  - Threads claim the work as it comes: a block to check (at most ahead blocks beyond the
//    part furthest behind of those waited for), or the next block of the part furthest
//    behind of those waited for that no thread holds; two threads never hold one part.
//  - A thread without work sleeps in the kernel until another hands some on (a block checked,
//    a part let go), and looks again after stallafter on its own.
//  - When nothing has moved for stallafter, the parts then held are left behind: the checks
//    go on without waiting for them. A check claimed and not finished by then is done again
//    by a waiting thread into another buffer (the first to finish counts).
//  - A part left behind stays so once its thread goes on, until it has caught up with the
//    parts waited for: they do not fall back to its pace. The threads that they leave idle
//    take its blocks, each checked again for it where its buffer has been used again (the
//    threads check these side by side, ahead of it).
//  - A part that no thread holds, left behind or not, is split in two when fewer parts are
//    left than threads walk, so that the idle threads share it: the end of the walk, and
//    the rest of the part of a thread that was held long. Some of the splits are kept for
//    the parts left behind, whose rest may be long when the others are at their end.
// A buffer is never checked into while a thread may read it: a part's holder may read the
// buffer of the part's next block until it lets the part go.
//
// Entry points: startblockwalk, walkblocks (on each thread of the team, at once: onworkers).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tvx {

// What the walk does, given by the caller; the calls may come from any thread of the walk,
// several at once, but never two for one part, nor for one buffer, at a time.
struct blockwork {
  void* context = nullptr;
  // Checks block b into buffer k (0..buffers-1); the block's stop, if it has one, is kept by
  // the caller. A block may be checked twice, into two buffers.
  void (*check)(void* context, std::int64_t b, int k) = nullptr;
  // Adds block b to part r from buffer k, into which b was checked.
  void (*sum)(void* context, int r, std::int64_t b, int k) = nullptr;
  // Splits part r, whose blocks up to its next have been summed, into r and the new part n,
  // which goes on from r's next block; false when r cannot be split (the part stays whole).
  bool (*split)(void* context, int r, int n) = nullptr;
  // True when a check has met a stop: the walk ends.
  bool (*stopped)(void* context) = nullptr;
};

// A part as the walk sees it, on a cache line of its own.
struct alignas(64) walkpart {
  std::atomic<bool> exists{false};        // made (at the start, or by a split)
  std::atomic<std::int64_t> nextblock{0};  // the next block to add to it
  std::atomic<bool> held{false};           // a thread adds a block to it, or splits it
  std::atomic<bool> leftbehind{false};     // the checks do not wait for it: it was held when
                                           // the walk stalled, and has not caught up since
  std::atomic<bool> whole{false};          // it cannot be split
};

// A buffer: the block checked into it, and whether a thread checks into it now.
struct walkbuffer {
  std::atomic<bool> writing{false};
  std::atomic<std::int64_t> block{-1};
};

// The shared state of one walk. Made by startblockwalk; not copied or moved.
struct blockwalk {
  blockwalk() = default;
  blockwalk(const blockwalk&) = delete;
  blockwalk& operator=(const blockwalk&) = delete;

  std::int64_t nblocks = 0;
  int ahead = 1;                                  // blocks checked at most beyond the part
                                                  // furthest behind of those waited for
  int threads = 1;                                // threads that walk
  std::chrono::microseconds stallafter{20000};    // how long nothing moves before a stall
  int mostparts = 0;
  int keptsplits = 0;                             // of the splits, those kept for parts left
                                                  // behind: the others are split only while
                                                  // fewer than mostparts - keptsplits are made
  std::unique_ptr<walkpart[]> parts;              // 0..mostparts-1
  std::atomic<int> nparts{0};                     // parts made or being made
  std::atomic<int> partsleft{0};                  // parts with blocks left, with those being
                                                  // split off
  int nbuffers = 0;
  std::unique_ptr<walkbuffer[]> buffers;          // 0..nbuffers-1
  std::unique_ptr<std::atomic<std::int32_t>[]> blocks;  // per block: the buffer it was checked
                                                  // into, or one of the states in blockwalk.cpp
  std::atomic<std::int64_t> nextcheck{0};         // the next block to claim for checking
  std::atomic<std::uint32_t> moves{0};            // raised by one at every block checked and
                                                  // part let go; the waiting threads sleep on it
  std::atomic<int> sleepers{0};                   // threads asleep on moves
  std::atomic<std::uint64_t> stallseen{~std::uint64_t{0}};  // the moves at the last stall dealt with
  std::atomic<bool> failed{false};                // a call raised an exception: the walk ends
};

// The buffers a walk needs: ahead beyond the part furthest behind of those waited for, as
// many again for the parts left behind, and one for each thread (the block a part's holder
// reads, or the one it checks into).
inline int walkbuffers(int ahead, int threads) { return 2 * ahead + threads; }

// Readies w for parts 0..nparts-1 (at most mostparts with those split off) over nblocks
// blocks, checked at most ahead blocks beyond the part furthest behind into
// walkbuffers(ahead, threads) buffers, walked by threads threads.
void startblockwalk(blockwalk& w, int nparts, int mostparts, std::int64_t nblocks, int ahead, int threads);

// Walks w with work on the calling thread, beside the other threads that walk w at the same
// time; returns when every part has every block, or a check has met a stop. A call of work
// that raises an exception ends the walk on every thread, and this call raises it on the
// thread that met it.
void walkblocks(blockwalk& w, const blockwork& work);

}  // namespace tvx
