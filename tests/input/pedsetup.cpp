// Test helper: both pedigree passes; see pedsetup.h.
#include "input/pedsetup.h"

#include "platform/textfmt.h"
#include "input/input.h"
#include "support/run.h"

namespace tvxtest {

pedresult readpedigreeat(const std::string& path, bool yostra, std::int32_t nefftr) {
  using namespace tvx;
  dirinformation.yostra = yostra;
  pedigreefile = typefile{};
  pedigreefile.namefile = fixtext(path, 200);
  pedresult res;
  initialisebasepop(11, pedigreefile, res.basepop, res.maxindid);
  res.nrecfirst = pedigreefile.nrec;
  idmapinit(res.origid2code, res.maxindid, pedigreefile.nrec);
  initialiseindividuals(pedigreefile, nefftr, res.basepop.npop);
  readpedigreefile(11, pedigreefile, individuals, res.basepop, res.origid2code);
  return res;
}

pedresult readpedigree(const std::string& text, bool yostra, std::int32_t nefftr) {
  std::string path = scratchdir("ped") + "/ped.txt";
  writefile(path, text);
  return readpedigreeat(path, yostra, nefftr);
}

}  // namespace tvxtest
