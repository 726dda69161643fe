// Random terms of MODEL lines: the words after the keyword "random", outside snp groups, whose
// value is 0 (text, real numbers, the integer 0). Counting pass: each counts one entry of
// randomname. Storing pass: each is classified and marked like a fixed term; a pair A * B is
// accepted only as a random regression, one class (kind 3 or 7) with one covariable (4 or 6),
// and is registered once, at A, by its written span.
#include "instruction/content.h"
#include "instruction/rerror.h"

namespace tvx::content {

namespace {

bool isclass(std::int32_t kind) { return kind == argtype_intfield || kind == argtype_alphafield; }
bool iscovariable(std::int32_t kind) { return kind == argtype_realfield || kind == argtype_tablename; }

}  // namespace

void randomterm(modelline& m, std::int32_t iarg) {
  if (!randomname.allocated) {
    ++randomname.n;
    return;
  }
  const std::int32_t kind = classifyterm(m, iarg, "Unknown random model term found");
  bool interaction = false;
  std::int32_t nestedstart = 0, nestedend = 0;
  std::string givenword;
  snested(m.origline, m.qvlarg, iarg, m.iline, interaction, nestedstart, nestedend, givenword);
  if (interaction && nestedstart == -2) {
    // Second word: the word two places before it must be the pair's other term.
    const std::int32_t other = iarg - 2 >= 1 ? m.largtype[iarg - 2] : 0;
    if (!((isclass(other) && iscovariable(kind)) || (iscovariable(other) && isclass(kind))))
      rerror("Interaction is not a random regression. Currently not supported. ", m.origline, "", 0);
  }
  registerterm(m, randomname, iarg, interaction, nestedstart,
               "Three-way interaction found. Only two-way random regression is supported. ");
}

}  // namespace tvx::content
