// Typing of the MODEL words after both passes (typemodelwords): every text word that names a
// DATAFILE field, the weight field excepted, takes in the word table the field kind of its
// field (intfield, realfield, alphafield: findfield) and the field's number in its list as
// value. The model reader relies on these kinds (the intfield words in a g group are the
// genetic effects). On the same walk the real fields used as plain covariables (not the
// trait, not joined by "*") are listed, each once, at its first use.
#include <algorithm>

#include "instruction/content.h"

namespace tvx {

void typemodelwords(instructionreader& r) {
  const sectionbook& b = r.sections;
  wordtable& words = r.words;
  for (std::int32_t iline = std::max(b.firstline[kw_model], 1); iline <= b.lastline[kw_model]; ++iline) {
    if (!haswordat(words, 1, iline) || iline == b.line[kw_model]) continue;
    const std::string_view line = linetext(r.store, iline);
    const std::int32_t nwords = wordcount(words, iline);
    bool skipnext = false;
    for (std::int32_t k = 1; k <= nwords; ++k) {
      const bool skipped = skipnext;
      skipnext = iskeyword(words, k, iline, kw_weight);
      if (skipped || wordat(words, k, iline).kind != wordkind::text) continue;
      const std::string_view word = wordin(line, words, k, iline);
      const fieldref field = findfield(word, r.store, r.names);
      if (field.kind == wordkind::text) continue;
      setwordkind(words, k, iline, field.kind, field.index);

      // A plain covariable: a real field that is not the trait and has no "*" beside it.
      if (field.kind == wordkind::realfield && k > 1 && findname(word, r.store, r.names.covariables) == 0 &&
          !content::isstarword(line, words, k - 1, iline) &&
          !(k < nwords && content::isstarword(line, words, k + 1, iline))) {
        const wordentry& w = wordat(words, k, iline);
        addname(r.store, r.names.covariables, line, iline, w.firstpos, w.lastpos, namerepeat::ignored);
      }
    }
  }
}

}  // namespace tvx
