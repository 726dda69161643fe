// COMBINE lines ("term ~ trait1 trait2 ...") and TRAITEBV names.
//
// A COMBINE line is one row of combinations (numcomb rows, traits + 1 columns): column 1 the
// term's effect number (its fixedname index, or n(fixedname) + its randomname index for a
// random term, random taking precedence), then the traitname index of each trait written.
// The term and the traits must stand on MODEL lines above. A TRAITEBV line names one entry of
// cvrtraitname; a name may stand once.
#include <string>

#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/rerror.h"
#include "instruction/settings.h"

namespace tvx::content {

void combinebranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                   const arguments& qvlarg) {
  ++dirinformation.numcomb;
  sparsetable2<std::int32_t>& combinations = dirinformation.combinations;
  if (!combinations.allocated) return;
  const std::int32_t row = dirinformation.numcomb;
  const std::string_view line = trimright(origline);

  const std::string_view term = wordat(origline, qvlarg, 1, iline);
  std::int32_t effect = 0;
  if (const std::int32_t j = findnamenumber(term, instrfile, randomname); j > 0)
    effect = fixedname.n + j;
  else if (const std::int32_t i = findnamenumber(term, instrfile, fixedname); i > 0)
    effect = i;
  else
    rerror(" Term in COMBINE not in the model of a trait.", line, "", 0);
  setsparse(combinations, row, 1, effect);

  if (!(wordtype(qvlarg, 2, iline) == argtype_delimiter && wordvalue(qvlarg, 2, iline) == delim_tilde))
    rerror(" Line in COMBINE not correctly specified.", line, " <model effect> ~ <trait1> <trait2> ...",
           iline);

  const std::int32_t nwords = qvlarg.n[iline];
  for (std::int32_t k = 3; k <= nwords; ++k) {
    const std::string_view trait = wordat(origline, qvlarg, k, iline);
    const std::int32_t t = findnamenumber(trait, instrfile, traitname);
    if (t == 0) rerror(" Trait in COMBINE not in the MODEL section.", line, trait, 0);
    // A row has a column per MODEL line; only a trait written twice can need more.
    if (k - 1 > combinations.ncols)
      rerror(" More traits in COMBINE line than in the MODEL section.", line, "", iline);
    setsparse(combinations, row, k - 1, t);
  }
}

void traitebvbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                    const arguments& qvlarg) {
  if (!cvrtraitname.allocated) {
    ++dirinformation.nocvrtrait;
    return;
  }
  if (!haswordat(qvlarg, 1, iline)) return;
  storenamepositions(instrfile, cvrtraitname, origline, iline, wordfirstpos(qvlarg, 1, iline),
                     wordlastpos(qvlarg, 1, iline), true, 1);
}

}  // namespace tvx::content
