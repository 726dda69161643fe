// The walk of parts over blocks; see blockwalk.h.
//
// A block's state (w.blocks[b]) is unclaimed, claimed for checking (a first check, a check
// again, or one done again after a stall: each such claim counts down from checking),
// checked into buffer k (k >= 0: the parts read it from there) or retired (checked, and its
// buffer taken for another block). A part takes a block only from its buffer; a retired block
// that a part still needs (one left behind) is checked again.
//
// A block's buffer is taken for another only when no part that a thread holds has the block
// next. The two sides meet in sequentially consistent order: a thread that takes a part first
// raises the part's held flag and then reads its next block's state, and a thread that takes
// a buffer first retires the state of the buffer's block and then looks at the held parts; so
// either the first finds the block retired (and leaves the part) or the second finds the part
// held (and takes another buffer).
#include "platform/blockwalk.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/wordwait.h"

namespace tvx {

namespace {

// The states of a block besides the buffer it was checked into; checking and below are
// claims for checking.
constexpr std::int32_t unclaimed = -1, retired = -2, checking = -3;

// True when state is a claim for checking.
bool ischecking(std::int32_t state) { return state <= checking; }

// Blocks a part must have left to be split: fewer are added sooner than the split pays.
constexpr std::int64_t leastsplitblocks = 4;

// How long a thread without work spins before it sleeps: the parts keep close to one another
// and the checks just ahead of them, so most waits end within some tens of microseconds,
// sooner than a sleeping thread would be woken.
constexpr std::chrono::microseconds idlespin{50};

// The number of parts that may have been made.
int partsmade(const blockwalk& w) { return std::min(w.nparts.load(std::memory_order_acquire), w.mostparts); }

// Counts a move of the walk and wakes the threads that sleep on it: all of them, or one when
// the move hands on one piece of work (a part let go with blocks left).
void moved(blockwalk& w, bool wakeall = true) {
  w.moves.fetch_add(1, std::memory_order_seq_cst);
  if (w.sleepers.load(std::memory_order_seq_cst) > 0) wakeonword(w.moves, wakeall ? 0 : 1);
}

// True when a part that a thread holds has block b next: the holder may read b's buffer.
bool beingread(const blockwalk& w, std::int64_t b) {
  for (int r = 0, n = partsmade(w); r < n; ++r)
    if (w.parts[r].held.load(std::memory_order_seq_cst) && w.parts[r].nextblock.load(std::memory_order_acquire) == b)
      return true;
  return false;
}

// Where the walk's parts stand, and the parts to take next. The parts waited for (those not
// left behind) come first; the parts left behind get the threads that those leave idle.
struct partlook {
  int notdone = 0;              // parts with blocks left
  std::int64_t behind = 0;      // the least next block of the parts waited for with blocks left,
                                // or of all parts with blocks left when none is waited for
                                // (nblocks: no part has blocks left)
  std::int64_t lowest = 0;      // the least next block of the parts with blocks left
  int waited = -1;              // the part furthest behind of those waited for that no thread
                                // holds whose next block is checked into a buffer; -1: none
  std::int64_t lagging = 0;     // the least next block of the parts left behind that no thread
                                // holds, or of those held when every one is (nblocks: none):
                                // their blocks are checked again from there on
  int laggard = -1;             // the part furthest behind of those left behind that no thread
                                // holds whose next block is checked into a buffer; -1: none
};

// True when the check of block b is kept in its buffer for parts that come to it soon: it is
// within the reach of the checks beyond the parts waited for, or of the checks again beyond
// the parts left behind.
bool kept(const blockwalk& w, const partlook& look, std::int64_t b) {
  return (b >= look.behind && b < look.behind + w.ahead) || (b >= look.lagging && b < look.lagging + w.ahead);
}

// Claims a buffer to check into (raises its writing flag): one that holds no block that parts
// read from it, or may read. Of the buffers that still hold their block's check, one whose
// check is not kept is taken, the lowest such block being retired first. -1 when there is
// none.
int claimbuffer(blockwalk& w, const partlook& look) {
  for (int round = 0; round < 2; ++round) {
    std::int64_t oldest = std::numeric_limits<std::int64_t>::max();
    int oldestbuffer = -1;
    for (int k = 0; k < w.nbuffers; ++k) {
      walkbuffer& buffer = w.buffers[k];
      if (buffer.writing.load(std::memory_order_relaxed)) continue;
      const std::int64_t b = buffer.block.load(std::memory_order_acquire);
      if (b >= 0 && w.blocks[b].load(std::memory_order_seq_cst) == k) {
        if (!kept(w, look, b) && b < oldest) {
          oldest = b;
          oldestbuffer = k;
        }
        continue;
      }
      bool no = false;
      if (!buffer.writing.compare_exchange_strong(no, true, std::memory_order_seq_cst)) continue;
      const std::int64_t held = buffer.block.load(std::memory_order_relaxed);
      if (held >= 0 && (w.blocks[held].load(std::memory_order_seq_cst) == k || beingread(w, held))) {
        buffer.writing.store(false, std::memory_order_release);
        continue;
      }
      return k;
    }
    if (oldestbuffer < 0) return -1;
    std::int32_t checked = oldestbuffer;
    w.blocks[oldest].compare_exchange_strong(checked, retired, std::memory_order_seq_cst);
  }
  return -1;
}

// Checks block b into buffer k, which the calling thread has claimed, and makes b's state the
// buffer, unless another check of b was done first; then lets the buffer go.
void checkinto(blockwalk& w, const blockwork& work, std::int64_t b, int k) {
  w.buffers[k].block.store(b, std::memory_order_relaxed);
  work.check(work.context, b, k);
  for (std::int32_t claimed = w.blocks[b].load(std::memory_order_seq_cst);
       ischecking(claimed) && !w.blocks[b].compare_exchange_weak(claimed, k, std::memory_order_seq_cst);) {
  }
  w.buffers[k].writing.store(false, std::memory_order_release);
  moved(w);
}

// Claims block c for checking and checks it: the next block not yet checked when from is
// unclaimed, or a retired one to check it again. False when another thread claimed it
// first, or no buffer is free.
bool claimcheck(blockwalk& w, const blockwork& work, std::int64_t c, std::int32_t from, const partlook& look) {
  const int k = claimbuffer(w, look);
  if (k < 0) return false;
  std::int64_t next = c;
  if ((from != unclaimed || w.nextcheck.compare_exchange_strong(next, c + 1, std::memory_order_acq_rel)) &&
      w.blocks[c].compare_exchange_strong(from, checking, std::memory_order_seq_cst)) {
    checkinto(w, work, c, k);
    return true;
  }
  w.buffers[k].writing.store(false, std::memory_order_release);
  return false;
}

// The parts as they stand.
partlook lookatparts(const blockwalk& w) {
  partlook look;
  look.behind = look.lowest = look.lagging = w.nblocks;
  std::int64_t heldlagging = w.nblocks, waitedblock = w.nblocks, laggardblock = w.nblocks;
  const int n = partsmade(w);
  for (int r = 0; r < n; ++r) {
    const walkpart& p = w.parts[r];
    if (!p.exists.load(std::memory_order_acquire)) continue;
    const std::int64_t next = p.nextblock.load(std::memory_order_acquire);
    if (next >= w.nblocks) continue;
    ++look.notdone;
    look.lowest = std::min(look.lowest, next);
    const bool left = p.leftbehind.load(std::memory_order_relaxed);
    const bool held = p.held.load(std::memory_order_relaxed);
    if (!left) look.behind = std::min(look.behind, next);
    if (left) {
      std::int64_t& from = held ? heldlagging : look.lagging;
      from = std::min(from, next);
    }
    if (held) continue;
    std::int64_t& furthest = left ? laggardblock : waitedblock;
    if (next < furthest && w.blocks[next].load(std::memory_order_acquire) >= 0) {
      (left ? look.laggard : look.waited) = r;
      furthest = next;
    }
  }
  // Once the parts waited for are done, the checks serve those left behind.
  if (look.behind == w.nblocks) look.behind = look.lowest;
  if (look.lagging == w.nblocks) look.lagging = heldlagging;
  return look;
}

// The lowest retired block from first on, within the reach of the checks again: as many blocks
// as threads walk (at most ahead), which the threads check side by side, while the rows that a
// check has read are still in the processor's caches when the parts read them. -1 when there
// is none.
std::int64_t retiredfrom(const blockwalk& w, std::int64_t first) {
  for (std::int64_t b = first, reach = std::min(first + std::min(w.ahead, w.threads), w.nblocks); b < reach; ++b)
    if (w.blocks[b].load(std::memory_order_acquire) == retired) return b;
  return -1;
}

// The block that the walk checks next for the parts waited for, and its state: a retired
// block within the checks' reach beyond them (a part that has caught up may have needed it
// again), or else the next block not yet checked. -1 when there is none within reach: ahead
// blocks beyond the parts waited for, and while one of them can be added to, only up to one
// block beyond them (the checks keep ahead of the parts without running away from them).
std::pair<std::int64_t, std::int32_t> nexttocheck(const blockwalk& w, const partlook& look) {
  if (const std::int64_t b = retiredfrom(w, look.behind); b >= 0) return {b, retired};
  const std::int64_t c = w.nextcheck.load(std::memory_order_acquire);
  if (c < w.nblocks && c < look.behind + w.ahead && (look.waited < 0 || c <= look.behind + 1)) return {c, unclaimed};
  return {-1, unclaimed};
}

// The block that the walk checks again for the parts left behind: the lowest retired one from
// the next block of the part furthest behind of them up to ahead beyond it (the threads check
// these side by side, as the parts that wait for them share each). -1 when there is none.
std::int64_t nexttocheckagain(const blockwalk& w, const partlook& look) {
  return look.lagging == look.behind ? -1 : retiredfrom(w, look.lagging);
}

// Splits part r, which the calling thread holds, into r and a new part, when fewer parts than
// threads have blocks left and fewer than most parts are made; false when it is not split (r
// cannot be split, or there is no room for the new part).
bool splitpart(blockwalk& w, const blockwork& work, int r, int most) {
  int left = w.partsleft.load(std::memory_order_relaxed);
  do {
    if (left >= w.threads) return false;
  } while (!w.partsleft.compare_exchange_weak(left, left + 1, std::memory_order_relaxed));
  int n = w.nparts.load(std::memory_order_relaxed);
  do {
    if (n >= most) {
      w.partsleft.fetch_sub(1, std::memory_order_relaxed);
      return false;
    }
  } while (!w.nparts.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
  walkpart& p = w.parts[r];
  if (!work.split(work.context, r, n)) {
    p.whole.store(true, std::memory_order_relaxed);
    w.partsleft.fetch_sub(1, std::memory_order_relaxed);
    return false;
  }
  walkpart& q = w.parts[n];
  q.nextblock.store(p.nextblock.load(std::memory_order_relaxed), std::memory_order_relaxed);
  q.leftbehind.store(p.leftbehind.load(std::memory_order_relaxed), std::memory_order_relaxed);
  q.exists.store(true, std::memory_order_release);
  return true;
}

// True when a part whose next block is b has caught up with the parts waited for: one of them
// with blocks left is not beyond it.
bool caughtup(const blockwalk& w, std::int64_t b) {
  for (int r = 0, n = partsmade(w); r < n; ++r) {
    const walkpart& p = w.parts[r];
    if (!p.exists.load(std::memory_order_acquire) || p.leftbehind.load(std::memory_order_relaxed)) continue;
    const std::int64_t next = p.nextblock.load(std::memory_order_acquire);
    if (next < w.nblocks && next <= b) return true;
  }
  return false;
}

// Claims part r (raises its held flag) and adds its next block to it, or splits it when fewer
// parts than threads have blocks left, so that an idle thread shares it; then lets it go. A
// part waited for is split only while splits are left beside those kept for the parts left
// behind. A part left behind is waited for again once it has caught up. Nothing is done when
// another thread claimed r first, or r's next block is no longer checked into a buffer.
void takepart(blockwalk& w, const blockwork& work, int r) {
  walkpart& p = w.parts[r];
  bool no = false;
  if (!p.held.compare_exchange_strong(no, true, std::memory_order_seq_cst)) return;
  std::int64_t b = p.nextblock.load(std::memory_order_relaxed);
  const std::int32_t state = b < w.nblocks ? w.blocks[b].load(std::memory_order_seq_cst) : unclaimed;
  if (state >= 0 && !(work.stopped != nullptr && work.stopped(work.context))) {
    const int most = p.leftbehind.load(std::memory_order_relaxed) ? w.mostparts : w.mostparts - w.keptsplits;
    const bool split = w.nblocks - b >= leastsplitblocks && !p.whole.load(std::memory_order_relaxed) &&
                       splitpart(w, work, r, most);
    if (!split) {
      work.sum(work.context, r, b, state);
      p.nextblock.store(++b, std::memory_order_release);
      if (b == w.nblocks) w.partsleft.fetch_sub(1, std::memory_order_relaxed);
      if (p.leftbehind.load(std::memory_order_relaxed) && caughtup(w, b))
        p.leftbehind.store(false, std::memory_order_relaxed);
    }
  }
  p.held.store(false, std::memory_order_release);
  // A part done may be the walk's end, which every thread is to see at once.
  moved(w, b >= w.nblocks);
}

// Waits for a move of the walk after seen: a short spin, then sleeps in the kernel. False
// when nothing has moved for w.stallafter.
bool awaitmove(blockwalk& w, std::uint32_t seen) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1;; ++i) {
    if (w.moves.load(std::memory_order_acquire) != seen) return true;
    cpupause();
    if (i % 64 == 0 && std::chrono::steady_clock::now() - start >= idlespin) break;
  }
  for (;;) {
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    if (waited >= w.stallafter) return w.moves.load(std::memory_order_acquire) != seen;
    w.sleepers.fetch_add(1, std::memory_order_seq_cst);
    sleeponword(w.moves, seen, w.stallafter - waited);
    w.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    if (w.moves.load(std::memory_order_acquire) != seen) return true;
  }
}

// After nothing has moved for w.stallafter since seen (one of the threads that find the
// stall does this, the others go on waiting): the parts then held are left behind, and the
// lowest block claimed for checking and not checked is checked again by the calling thread.
void resolvestall(blockwalk& w, const blockwork& work, std::uint32_t seen) {
  if (w.stallseen.exchange(seen, std::memory_order_acq_rel) == seen) return;
  bool any = false;
  for (int r = 0, n = partsmade(w); r < n; ++r) {
    walkpart& p = w.parts[r];
    if (p.exists.load(std::memory_order_acquire) && p.held.load(std::memory_order_acquire) &&
        p.nextblock.load(std::memory_order_acquire) < w.nblocks && !p.leftbehind.load(std::memory_order_relaxed)) {
      p.leftbehind.store(true, std::memory_order_relaxed);
      any = true;
    }
  }
  const partlook look = lookatparts(w);
  const std::int64_t claimed = w.nextcheck.load(std::memory_order_acquire);
  for (std::int64_t c = look.lowest; c < claimed; ++c) {
    std::int32_t state = w.blocks[c].load(std::memory_order_acquire);
    if (!ischecking(state) && state != unclaimed) continue;
    const int k = claimbuffer(w, look);
    if (k < 0) break;
    // The check is claimed again (a block claimed and not yet marked, whose checker stopped in
    // between, is marked here; its checker then finds it marked and leaves it).
    if (!w.blocks[c].compare_exchange_strong(state, state == unclaimed ? checking : state - 1,
                                             std::memory_order_seq_cst)) {
      w.buffers[k].writing.store(false, std::memory_order_release);
      break;
    }
    checkinto(w, work, c, k);
    return;
  }
  if (any)
    moved(w);
  else
    w.stallseen.store(~std::uint64_t{0}, std::memory_order_release);  // the next stall is looked at again
}

// The walk on one thread; see walkblocks.
void walk(blockwalk& w, const blockwork& work) {
  for (;;) {
    if (w.failed.load(std::memory_order_acquire) || (work.stopped != nullptr && work.stopped(work.context))) return;
    const std::uint32_t seen = w.moves.load(std::memory_order_seq_cst);
    const partlook look = lookatparts(w);
    if (look.notdone == 0) return;
    // The parts waited for first: a check within their reach, else a block of one of them.
    if (const auto [c, state] = nexttocheck(w, look); c >= 0 && claimcheck(w, work, c, state, look)) continue;
    if (look.waited >= 0) {
      takepart(w, work, look.waited);
      continue;
    }
    // Then the parts left behind, with the threads that the others leave idle.
    if (const std::int64_t c = nexttocheckagain(w, look); c >= 0 && claimcheck(w, work, c, retired, look)) continue;
    if (look.laggard >= 0) {
      takepart(w, work, look.laggard);
      continue;
    }
    if (!awaitmove(w, seen)) resolvestall(w, work, seen);
  }
}

}  // namespace

void startblockwalk(blockwalk& w, int nparts, int mostparts, std::int64_t nblocks, int ahead, int threads) {
  w.nblocks = std::max<std::int64_t>(nblocks, 0);
  w.ahead = std::max(ahead, 1);
  w.threads = std::max(threads, 1);
  w.mostparts = std::max(mostparts, nparts);
  w.keptsplits = std::min(w.threads - 1, (w.mostparts - nparts) / 2);
  w.partsleft.store(w.nblocks > 0 ? nparts : 0, std::memory_order_relaxed);
  w.parts = std::make_unique<walkpart[]>(static_cast<std::size_t>(w.mostparts));
  for (int r = 0; r < nparts; ++r) w.parts[r].exists.store(true, std::memory_order_relaxed);
  w.nparts.store(nparts, std::memory_order_relaxed);
  w.nbuffers = walkbuffers(w.ahead, w.threads);
  w.buffers = std::make_unique<walkbuffer[]>(static_cast<std::size_t>(w.nbuffers));
  w.blocks = std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(w.nblocks));
  for (std::int64_t b = 0; b < w.nblocks; ++b) w.blocks[b].store(unclaimed, std::memory_order_relaxed);
}

void walkblocks(blockwalk& w, const blockwork& work) {
  try {
    walk(w, work);
  } catch (...) {
    w.failed.store(true, std::memory_order_release);
    moved(w);
    throw;
  }
}

}  // namespace tvx
