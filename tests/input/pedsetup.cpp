// Test helpers of the readers; see pedsetup.h.
#include "input/pedsetup.h"

#include <utility>

#include "input/input.h"
#include "support/run.h"

namespace tvxtest {

// Runs both passes on one work team: the first pass's count and largest ID are copied out before
// the scan is moved into the second pass, since only the tables come back from it.
pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr, const readcut& cut) {
  tvx::workteam team;
  tvx::startteam(team, cut.threads);
  tvx::pedigreescan scan = tvx::initialisebasepop(path, yostra, team, sizesof(cut));
  pedresult res;
  // Read before the std::move below leaves scan moved-from.
  res.maxanimalid = scan.maxanimalid;
  res.nrecfirst = scan.nrec;
  tvx::pedigreetables tables = tvx::readpedigreefile(std::move(scan), nefftr, team);
  res.individuals = std::move(tables.individuals);
  res.basepop = std::move(tables.basepop);
  res.idtocode = std::move(tables.idtocode);
  return res;
}

pedresult readpedigree(const std::string& text, bool yostra, std::int32_t nefftr) {
  std::string path = scratchdir("ped") + "/ped.txt";
  writefile(path, text);
  return readpedigreeat(path, yostra, nefftr);
}

// For bytes 4 this gives the cuts {3,1,3}, {6,2,3}, {9,3,3} and {12,4,3}; a text of 0 bytes gives
// none.
std::vector<readcut> everycut(std::size_t bytes) {
  std::vector<readcut> out;
  for (std::size_t chunk = 1; chunk <= bytes; ++chunk) out.push_back({3 * chunk, chunk, 3});
  return out;
}

// For example "a\nb" with ends "\r\n" gives "a\r\nb".
std::string withlineends(const std::string& text, const std::string& ends) {
  std::string out;
  for (char ch : text) out += ch == '\n' ? ends : std::string(1, ch);
  return out;
}

datamodel makedatamodel() {
  datamodel m;
  m.columns.nfields = 5;
  tvx::allocate1(m.columns.effect, 2, 0);
  m.columns.effect[1] = 1;
  m.columns.effect[2] = 2;
  tvx::allocate1(m.columns.trait, 2, 0);
  m.columns.trait[1] = 4;
  m.columns.trait[2] = 5;
  m.efftrait.neffects = 2;
  m.efftrait.ntraits = 2;
  m.efftrait.nefftr = 3;
  // Codes go to three of the four effect-trait pairs; effect 2 with trait 2 gets none, which is
  // why nefftr is 3.
  tvx::allocatesparse(m.efftrait.efftr2code, 2, 2);
  tvx::setsparse(m.efftrait.efftr2code, 1, 1, 1);
  tvx::setsparse(m.efftrait.efftr2code, 2, 1, 2);
  tvx::setsparse(m.efftrait.efftr2code, 1, 2, 3);
  return m;
}

}  // namespace tvxtest
