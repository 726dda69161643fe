// Stand-in for the rest of the instruction reader until it is built: loads the instruction
// file and types its words, but runs no pass over the sections.
#include "instruction/instruction.h"

namespace tvx {

void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg) {
  readinstructionwords(infile, instrfile, qvlarg);
}

}  // namespace tvx
