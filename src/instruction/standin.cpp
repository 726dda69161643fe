// Stand-in for the instruction reader until it is built: opens the instruction file so that
// a missing file fails as it will later, and fills the keyword tables with empty entries.
#include <cstdio>

#include "driver/infiles.h"
#include "instruction/instruction.h"

namespace tvx {

typedirinformation dirinformation;
std::vector<bool> qualisused(201, false);
std::vector<std::string> codename(201, std::string(30, ' '));

void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg) {
  std::FILE* f = openinput("instruction file", infile);
  std::fclose(f);
  instrfile = qvlinstrfile{};
  instrfile.startpos.assign(2, 0);
  qvlarg = arguments{};
}

}  // namespace tvx
