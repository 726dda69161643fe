// Generation numbers: calcgenerationnumber.
//
// An individual with two unknown parents has generation 1; any other individual one more than
// the highest generation among its known parents. The numbers are found in passes: pass p
// raises every individual with a known parent of generation p to p + 1, in place and in
// internal-code order, so a parent raised earlier in the same pass does not match before the
// next pass, and an individual is raised again in every later pass that finds a parent of
// that pass's number. The count of every pass is printed. More than 500 passes, or an
// individual that no pass reached (a member or a descendant of a loop of known parents),
// means an individual is its own ancestor: the run stops with the own-ancestor report and
// one more record that names a loop by pedigree IDs, or, when the pedigree has none (a
// line of descent deeper than the passes allow), the animal at the end of that line.
//
// Two ways give the same passes:
// - When every known parent has a lower code than its offspring (the usual pedigree), the
//   parent has been visited in a pass before its offspring is. Pass p then raises an
//   individual exactly when a known parent was raised in pass p - 1 (so it held p when pass
//   p started) and not in pass p. The set of passes that raise each individual follows from
//   its parents' sets in one visit in code order, held as bits (bit p: raised in pass p)
//   while the pedigree needs at most 64 passes.
// - Otherwise the passes are made one by one. A pass reads two bitmaps instead of the
//   parents' generation numbers, which lie anywhere in memory: the individuals that hold the
//   pass number when the pass starts (those the pass before raised to it), and those the
//   pass has raised so far. A parent holds the pass number at its offspring's visit exactly
//   when it is in the first and not in the second.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/ancestryloop.h"
#include "analysis/pedigree.h"
#include "platform/channels.h"
#include "platform/prefetch.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "records/loopline.h"

namespace tvx {

namespace {

constexpr std::int32_t lastpass = 500;
constexpr std::int32_t lookahead = 32;  // individuals between a prefetch and its use

constexpr std::size_t countperthread = std::size_t{1} << 15;  // individuals worth a thread in the count

// Why the passes stopped: more passes than allowed, or an individual that no pass reached.
enum class stopcause { passlimit, unreached };

// The record that helps the user find the fault: a loop by its members' pedigree IDs in
// descent order (loopline.h), or, when there is no loop, the deepest animal.
std::string foundline(const typeindividuals& individuals, const ancestrysearch& found) {
  if (found.loop.empty())
    return "No loop found: a line of descent is deeper than the passes allow, down to animal " +
           inttextshort(individuals.orig[found.deepest]);
  return loopline(found.loop.size(), [&](std::size_t k) { return individuals.orig[found.loop[k]]; });
}

// Writes the own-ancestor report and the record that names a loop (or the deepest line of
// descent) to standard output and stops the run (exit status 1). A stop with an individual
// that no pass reached always has a loop; none there is an internal error.
[[noreturn]] void ownancestorstop(const typeindividuals& individuals, std::int32_t nindiv, stopcause cause) {
  io::writefreespaced(io::unit_screen, {"Assigning generation number to individuals"});
  io::writefreespaced(io::unit_screen, {"ERROR: An individual is its own ancestor"});
  io::writefreespaced(io::unit_screen, {"Look for parents with a later date-of-birth than its progeny"});
  io::writefreespaced(io::unit_screen, {"Set to missing in all records where these animals appear as a parent"});
  const ancestrysearch found = searchancestry(individuals, nindiv);
  if (found.loop.empty() && cause == stopcause::unreached)
    internalerror("an individual no generation pass reached is in no loop of known parents");
  io::writefreespaced(io::unit_screen, {foundline(individuals, found)});
  stoprun();
}

void passline(std::int32_t pass, std::int32_t nraised) {
  io::writefreespaced(io::unit_screen, {" At generation ", pass, "; ", nraised, " animals updated"});
}

// The parent code p when it is a known parent (1..nindiv), else 0, whose entries are never
// set. Computed without a branch.
inline std::uint32_t knowncode(std::int32_t p, std::int32_t nindiv) {
  return static_cast<std::uint32_t>(p) <= static_cast<std::uint32_t>(nindiv) ? static_cast<std::uint32_t>(p) : 0u;
}

// The passes in one visit, for a pedigree whose known parents precede their offspring.
// Writes generation of individuals 1..nindiv and the count of every pass to counts (which
// ends with the first count 0) and returns true. Returns false, writing nothing, when a known
// parent does not precede its offspring or a pass after pass 63 would be needed.
bool passesincodeorder(typeindividuals& individuals, std::int32_t nindiv, std::vector<std::int32_t>& counts,
                       workteam& team) {
  const std::int32_t* sire = individuals.sire.data();
  const std::int32_t* dam = individuals.dam.data();
  if (!parentsprecede(individuals, nindiv, team)) return false;

  // raises[i]: bit p is set when pass p raises individual i; raises[0] stays 0. Each entry
  // is written in the visit below before any offspring reads it.
  std::unique_ptr<std::uint64_t[]> raisestore;
  try {
    raisestore.reset(new std::uint64_t[static_cast<std::size_t>(nindiv) + 1]);
  } catch (const std::bad_alloc&) {
    outofmemory("the generation numbers");
  }
  std::uint64_t* raises = raisestore.get();
  raises[0] = 0;
  // The passes that raise an offspring through parent p: pass q + 1 after every pass q that
  // raised p, unless pass q + 1 raised p as well (p is visited first and then holds q + 2).
  auto passedon = [&](std::uint32_t p) { return raises[p] << 1 & ~raises[p]; };
  std::uint64_t all = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (i <= nindiv - lookahead) {  // the parents' entries lie anywhere before i
      prefetch(&raises[knowncode(sire[i + lookahead], nindiv)]);
      prefetch(&raises[knowncode(dam[i + lookahead], nindiv)]);
    }
    std::int32_t s = sire[i];
    std::int32_t d = dam[i];
    bool founder = isunknownparent(s, nindiv) && isunknownparent(d, nindiv);
    raises[i] = founder ? 1u : passedon(knowncode(s, nindiv)) | passedon(knowncode(d, nindiv));
    all |= raises[i];
  }
  if (all >> 63 != 0) return false;  // pass 63 raised some: pass 64 is not in the bits

  // The counts are sums of integers, the same however the individuals are shared out: each
  // piece counts on its own and adds its counts to the whole.
  std::atomic<std::int32_t> passcounts[64] = {};
  std::int32_t* generation = individuals.generation.data();
  foreachindividualpiece(team, nindiv, countperthread, [&](std::int32_t first, std::int32_t last) {
    std::int32_t piececounts[64] = {};
    for (std::int32_t i = first; i <= last; ++i) {
      for (std::uint64_t bits = raises[i]; bits != 0; bits &= bits - 1) ++piececounts[std::countr_zero(bits)];
      generation[i] = static_cast<std::int32_t>(std::bit_width(raises[i]));
    }
    for (int p = 0; p < 64; ++p)
      if (piececounts[p] != 0) passcounts[p].fetch_add(piececounts[p], std::memory_order_relaxed);
  });
  counts.assign(64, 0);
  for (int p = 0; p < 64; ++p) counts[static_cast<std::size_t>(p)] = passcounts[p].load();
  counts.resize(static_cast<std::size_t>(std::find(counts.begin(), counts.end(), 0) - counts.begin()) + 1);
  return true;
}

// Sets of internal codes 0..nindiv, one bit per code.
using codeset = std::vector<std::uint64_t>;

void addcode(codeset& set, std::int32_t i) {
  set[static_cast<std::size_t>(i) >> 6] |= std::uint64_t{1} << (i & 63);
}

// The passes one by one, in any pedigree; generation of individuals 1..nindiv must hold 0
// on entry. Writes the line of every pass and stops the run after pass 500.
void passesonebyone(typeindividuals& individuals, std::int32_t nindiv) {
  const auto& sire = individuals.sire;
  const auto& dam = individuals.dam;
  auto& generation = individuals.generation;

  codeset holding;  // individuals that held the pass number when the pass started
  codeset raised;   // individuals the pass has raised so far
  try {
    const std::size_t nwords = static_cast<std::size_t>(nindiv) / 64 + 1;
    holding.assign(nwords, 0);
    raised.assign(nwords, 0);
  } catch (const std::bad_alloc&) {
    outofmemory("the generation numbers");
  }

  std::int32_t nraised = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (isunknownparent(sire[i], nindiv) && isunknownparent(dam[i], nindiv)) {
      generation[i] = 1;
      addcode(holding, i);
      ++nraised;
    }
  }
  passline(0, nraised);

  std::int32_t pass = 1;
  while (nraised != 0) {
    std::fill(raised.begin(), raised.end(), 0);
    const std::uint64_t* held = holding.data();
    std::uint64_t* rose = raised.data();
    // 1 when parent code p holds the pass number now (generation[p] == pass), else 0. No
    // branch depends on the result: whether a parent holds the pass number is close to
    // random, and such a branch would be mispredicted at every other individual.
    auto holds = [&](std::int32_t p) -> std::uint64_t {
      std::uint32_t k = knowncode(p, nindiv);
      return (held[k >> 6] & ~rose[k >> 6]) >> (k & 63) & 1;
    };
    for (std::int32_t i = 1; i <= nindiv; ++i) rose[i >> 6] |= (holds(sire[i]) | holds(dam[i])) << (i & 63);

    // The raised individuals take the new number.
    nraised = 0;
    for (std::size_t w = 0; w < raised.size(); ++w) {
      for (std::uint64_t bits = rose[w]; bits != 0; bits &= bits - 1) {
        generation[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = pass + 1;
        ++nraised;
      }
    }
    passline(pass, nraised);
    ++pass;
    if (pass > lastpass) ownancestorstop(individuals, nindiv, stopcause::passlimit);
    std::swap(holding, raised);
  }
}

}  // namespace

// Reads sire and dam of individuals 1..nindiv and writes their generation (which must hold
// 0 on entry). Writes one line per pass to standard output. Stops the run with the
// own-ancestor report as described above; working memory that cannot be had is the memory
// failure, before any line is written.
void calcgenerationnumber(typeindividuals& individuals, std::int32_t nindiv, workteam& team) {
  assert(parentcodesvalid(individuals, nindiv));
  std::vector<std::int32_t> counts;
  if (passesincodeorder(individuals, nindiv, counts, team)) {
    for (std::size_t p = 0; p < counts.size(); ++p) passline(static_cast<std::int32_t>(p), counts[p]);
  } else {
    passesonebyone(individuals, nindiv);
  }
  for (std::int32_t i = 1; i <= nindiv; ++i)
    if (individuals.generation[i] == 0) ownancestorstop(individuals, nindiv, stopcause::unreached);
}

}  // namespace tvx
