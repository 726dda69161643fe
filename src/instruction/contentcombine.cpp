// COMBINE lines ("term ~ trait1 trait2 ...") and TRAITEBV names.
//
// A COMBINE line is one row of combinations (numcomb rows, traits + 1 columns): column 1 the
// term's effect number (its number among the fixed terms, or n(fixed terms) + its number
// among the random terms for a random term, random taking precedence), then the number of
// each trait written. The term and the traits must stand on MODEL lines above. A TRAITEBV
// line names one TRAITEBV entry; a name may stand once.
#include <string>

#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

void combinebranch(instructionreader& r, std::string_view line, std::int32_t iline) {
  const fieldnames& names = r.names;
  ++r.settings.numcomb;
  if (r.pass == readerpass::counting) return;
  sparsetable2<std::int32_t>& combinations = r.settings.combinations;
  const std::int32_t row = r.settings.numcomb;
  const std::string_view given = trimright(line);

  const std::string_view term = wordin(line, r.words, 1, iline);
  std::int32_t effect = 0;
  if (const std::int32_t j = findname(term, r.store, names.randomterms); j > 0)
    effect = names.fixedterms.n + j;
  else if (const std::int32_t i = findname(term, r.store, names.fixedterms); i > 0)
    effect = i;
  else
    reportinputerror(" Term in COMBINE not in the model of a trait.", given, "", 0);
  setsparse(combinations, row, 1, effect);

  if (!isdelimiterword(r.words, 2, iline, delimiter::tilde))
    reportinputerror(" Line in COMBINE not correctly specified.", given, " <model effect> ~ <trait1> <trait2> ...",
                     iline);

  const std::int32_t nwords = wordcount(r.words, iline);
  for (std::int32_t k = 3; k <= nwords; ++k) {
    const std::string_view trait = wordin(line, r.words, k, iline);
    const std::int32_t t = findname(trait, r.store, names.traits);
    if (t == 0) reportinputerror(" Trait in COMBINE not in the MODEL section.", given, trait, 0);
    // A row has a column per MODEL line; only a trait written twice can need more.
    if (k - 1 > combinations.ncols)
      reportinputerror(" More traits in COMBINE line than in the MODEL section.", given, "", iline);
    setsparse(combinations, row, k - 1, t);
  }
}

void traitebvbranch(instructionreader& r, std::string_view line, std::int32_t iline) {
  if (r.pass == readerpass::counting) {
    ++r.settings.ntraitebv;
    return;
  }
  if (!haswordat(r.words, 1, iline)) return;
  const wordentry& w = wordat(r.words, 1, iline);
  addname(r.store, r.names.traitebv, line, iline, w.firstpos, w.lastpos, namerepeat::refused);
}

}  // namespace tvx::content
