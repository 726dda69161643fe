// Random terms of MODEL lines: the words after the keyword "random", outside snp groups, whose
// value is 0 (text, real numbers, the integer 0). Counting pass: each counts one entry of the
// random terms. Storing pass: each is classified and marked like a fixed term; a pair A * B
// is accepted only as a random regression, one class (intfield or alphafield) with one
// covariable (realfield or tablename), and is registered once, at A, by its written span.
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

namespace {

bool isclass(wordkind kind) { return kind == wordkind::intfield || kind == wordkind::alphafield; }
bool iscovariable(wordkind kind) { return kind == wordkind::realfield || kind == wordkind::tablename; }

}  // namespace

void randomterm(modelline& m, std::int32_t k) {
  namelist& list = m.r.names.randomterms;
  if (m.r.pass == readerpass::counting) {
    ++list.n;
    return;
  }
  const wordkind kind = classifyterm(m, k, "Unknown random model term found");
  const pairplace place = findpair(m.line, m.r.words, k, m.iline);
  if (place == pairplace::second) {
    // The word two places before it must be the pair's other term.
    const wordkind other = k - 2 >= 1 ? m.kinds[k - 2] : wordkind::integer;
    if (!((isclass(other) && iscovariable(kind)) || (iscovariable(other) && isclass(kind))))
      reportinputerror("Interaction is not a random regression. Currently not supported. ", m.line, "", 0);
  }
  registerterm(m, list, k, place, "Three-way interaction found. Only two-way random regression is supported. ");
}

}  // namespace tvx::content
