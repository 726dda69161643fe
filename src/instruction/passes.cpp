// The two passes over the sections (readsections) and the marks of the keywords used
// (markkeywordsused); see sections.h.
//
// Between the passes every field-name list and table built from content lines is sized
// once, at the count the counting pass found, and its count set back to 0; the storing pass
// then fills what was sized and never grows it.
#include <string>

#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/sections.h"
#include "instruction/settings.h"

namespace tvx {

void sizelists(instructionreader& r) {
  fieldnames& names = r.names;
  instructionsettings& s = r.settings;
  const std::int32_t nint = names.integerfields.n, nreal = names.realfields.n, nalpha = names.alphafields.n;
  const std::int32_t ntraits = names.traits.n;

  for (namelist* list : {&names.integerfields, &names.realfields, &names.alphafields, &names.pedigreefields,
                         &names.ermfields, &names.ermpedigreefields, &names.snpfields, &names.regfields,
                         &names.traits, &names.weights, &names.randomterms, &names.fixedterms})
    sizenames(*list, list->n);
  sizenames(names.covariables, nreal);
  sizenames(names.traitebv, s.ntraitebv);

  allocatesparse(s.datcoltrait, nreal, nint + nalpha + nreal);
  allocatesparse(s.combinations, s.numcomb, ntraits + 1);
  s.numcomb = 0;
}

void readsections(instructionreader& r) {
  allocate1(r.settings.pedfieldtype, r.store.nlines, std::int32_t{0});

  r.pass = readerpass::counting;
  walksections(r);
  sizelists(r);
  r.pass = readerpass::storing;
  walksections(r);
}

keywordflags markkeywordsused(const instructionstore& store, const wordtable& words) {
  keywordflags used{};
  for (std::int32_t iline = 1; iline <= store.nlines; ++iline)
    for (std::int32_t k = 2; k <= wordcount(words, iline); ++k) {
      const wordentry& w = wordat(words, k, iline);
      if (w.kind == wordkind::keyword && w.value >= 1 && w.value <= ncodes)
        used[static_cast<std::size_t>(w.value)] = true;
    }
  return used;
}

}  // namespace tvx
