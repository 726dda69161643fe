// Test helper: both pedigree passes; see pedsetup.h.
#include "input/pedsetup.h"

#include <utility>

#include "input/input.h"
#include "support/run.h"

namespace tvxtest {

pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr, const tvx::chunking& sizes) {
  tvx::pedigreescan scan = tvx::initialisebasepop(path, yostra, sizes);
  pedresult res;
  res.maxanimalid = scan.maxanimalid;
  res.nrecfirst = scan.nrec;
  tvx::pedigreetables tables = tvx::readpedigreefile(std::move(scan), nefftr);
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

}  // namespace tvxtest
