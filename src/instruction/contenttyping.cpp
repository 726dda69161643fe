// Typing of the MODEL words after both passes (cmdsetnames): every text word that names a
// DATAFILE field, the weight field excepted, takes in qvlarg the term kind of its field
// (3 integer, 4 real, 7 alphanumeric) and the field's index in its list as value. The model
// reader relies on these kinds (the kind-3 words in a g group are the genetic effects).
// On the same walk the real fields used as plain covariables (not the trait, not joined by
// "*") are listed in covname, each once, at its first use.
#include <algorithm>

#include "instruction/content.h"
#include "instruction/contentlines.h"
#include "instruction/keywords.h"

namespace tvx {

void cmdsetnames(const qvlinstrfile& instrfile, std::int32_t cmd, arguments& qvlarg) {
  for (std::int32_t iline = std::max(firstline[cmd], 1); iline <= lastline[cmd]; ++iline) {
    if (!haswordat(qvlarg, 1, iline)) continue;
    getrow(iline, instrfile, chrline);
    if (iline == cmdline[cmd]) continue;
    const std::int32_t nwords = wordcount(qvlarg, iline);
    bool skipnext = false;
    for (std::int32_t k = 1; k <= nwords; ++k) {
      const bool skipped = skipnext;
      skipnext = wordtype(qvlarg, k, iline) == argtype_keyword && wordvalue(qvlarg, k, iline) == kw_weight;
      if (skipped || wordtype(qvlarg, k, iline) != argtype_text) continue;
      const std::string_view word = content::wordat(chrline, qvlarg, k, iline);
      std::int32_t kind = 0, index = 0;
      if ((index = findnamenumber(word, instrfile, intname)) > 0)
        kind = argtype_intfield;
      else if ((index = findnamenumber(word, instrfile, realname)) > 0)
        kind = argtype_realfield;
      else if (alphaname.allocated && alphaname.n > 0 &&
               (index = findnamenumber(word, instrfile, alphaname)) > 0)
        kind = argtype_alphafield;
      if (kind == 0) continue;
      setwordtype(qvlarg, k, iline, kind, index);

      // A plain covariable: a real field that is not the trait and has no "*" beside it.
      if (kind == argtype_realfield && k > 1 && findnamenumber(word, instrfile, covname) == 0 &&
          !content::isstarword(chrline, qvlarg, k - 1, iline) &&
          !(k < nwords && content::isstarword(chrline, qvlarg, k + 1, iline)))
        storenamepositions(instrfile, covname, chrline, iline, wordfirstpos(qvlarg, k, iline),
                           wordlastpos(qvlarg, k, iline), false, k);
    }
  }
}

}  // namespace tvx
