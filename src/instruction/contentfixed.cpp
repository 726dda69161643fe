// Fixed terms of MODEL lines: the words after "~" and before the keyword "random" that are
// text or real numbers. Counting pass: each counts one entry of the fixed terms. Storing
// pass: each is classified (DATAFILE field or covariable table) and marked for the line's
// trait; a pair A * B may join any two kinds and is registered once, at A, by its written span.
#include "instruction/content.h"

namespace tvx::content {

void fixedterm(modelline& m, std::int32_t k) {
  namelist& list = m.r.names.fixedterms;
  if (m.r.pass == readerpass::counting) {
    ++list.n;
    return;
  }
  classifyterm(m, k, "Unknown fixed model term found");
  const pairplace place = findpair(m.line, m.r.words, k, m.iline);
  registerterm(m, list, k, place, "Three-way interaction found. Only two-way nested regression is supported. ");
}

}  // namespace tvx::content
