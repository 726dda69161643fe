// Fixed terms of MODEL lines: the words after "~" and before the keyword "random" that are
// text or real numbers. Counting pass: each counts one entry of fixedname. Storing pass: each
// is classified (DATAFILE field or covariable table) and marked for the line's trait; a pair
// A * B may join any two kinds and is registered once, at A, by its written span.
#include "instruction/content.h"

namespace tvx::content {

void fixedterm(modelline& m, std::int32_t iarg) {
  if (!fixedname.allocated) {
    ++fixedname.n;
    return;
  }
  classifyterm(m, iarg, "Unknown fixed model term found");
  bool interaction = false;
  std::int32_t nestedstart = 0, nestedend = 0;
  std::string givenword;
  snested(m.origline, m.qvlarg, iarg, m.iline, interaction, nestedstart, nestedend, givenword);
  registerterm(m, fixedname, iarg, interaction, nestedstart,
               "Three-way interaction found. Only two-way nested regression is supported. ");
}

}  // namespace tvx::content
