// Generation numbers: calcgenerationnumber.
//
// An individual with two unknown parents has generation 1; any other individual one more than
// the highest generation among its known parents. The numbers are found in passes over the
// compact sire, dam and generation arrays: pass p raises every individual with a known parent
// of generation p to p + 1, in place and in internal-code order, so a parent raised earlier
// in the same pass does not match before the next pass, and an individual is raised again in
// every later pass that finds a parent of that pass's number. The count of every pass is
// printed. More than 500 passes, or an individual that no pass reached (a member or a
// descendant of a loop of known parents), means an individual is its own ancestor: the run
// stops with the own-ancestor report.
#include <cassert>
#include <cstdint>

#include "analysis/analysis.h"
#include "analysis/pedigree.h"
#include "driver/channels.h"
#include "driver/stops.h"

namespace tvx {

namespace {

constexpr std::int32_t lastpass = 500;
constexpr std::int32_t lookahead = 32;  // individuals between a prefetch and its use

// Writes the own-ancestor report to standard output and stops the run (exit status 1).
[[noreturn]] void ownancestorstop() {
  io::writefreespaced(io::unit_screen, {"Assigning generation number to individuals"});
  io::writefreespaced(io::unit_screen, {"ERROR: An individual is its own ancestor"});
  io::writefreespaced(io::unit_screen, {"Look for parents with a later date-of-birth than its progeny"});
  io::writefreespaced(io::unit_screen, {"Set to missing in all records where these animals appear as a parent"});
  stoprun();
}

void passline(std::int32_t igen, std::int32_t iupd) {
  io::writefreespaced(io::unit_screen, {" At generation ", igen, "; ", iupd, " animals updated"});
}

}  // namespace

// Reads sire and dam of individuals 1..nindiv and writes their generation (which must hold
// 0 on entry for every individual that pass 0 does not set). Writes one line per pass to
// standard output. Stops the run with the own-ancestor report as described above.
void calcgenerationnumber(typeindividuals& individuals, std::int32_t nindiv) {
  assert(parentcodesvalid(individuals, nindiv));
  const std::int32_t* sire = individuals.sire.data();
  const std::int32_t* dam = individuals.dam.data();
  std::int32_t* generation = individuals.generation.data();

  std::int32_t iupd = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (isunknownparent(sire[i], nindiv) && isunknownparent(dam[i], nindiv)) {
      generation[i] = 1;
      ++iupd;
    }
  }
  passline(0, iupd);

  std::int32_t igen = 1;
  while (iupd != 0) {
    iupd = 0;
    for (std::int32_t i = 1; i <= nindiv; ++i) {
      // The parents' generations lie anywhere in memory: ask for them a little ahead.
      if (i <= nindiv - lookahead) {
        std::int32_t ahead = i + lookahead;
        if (!isunknownparent(sire[ahead], nindiv)) __builtin_prefetch(&generation[sire[ahead]]);
        if (!isunknownparent(dam[ahead], nindiv)) __builtin_prefetch(&generation[dam[ahead]]);
      }
      std::int32_t s = sire[i];
      std::int32_t d = dam[i];
      if ((!isunknownparent(s, nindiv) && generation[s] == igen) ||
          (!isunknownparent(d, nindiv) && generation[d] == igen)) {
        generation[i] = igen + 1;
        ++iupd;
      }
    }
    passline(igen, iupd);
    ++igen;
    if (igen > lastpass) ownancestorstop();
  }

  for (std::int32_t i = 1; i <= nindiv; ++i)
    if (generation[i] == 0) ownancestorstop();
}

}  // namespace tvx
