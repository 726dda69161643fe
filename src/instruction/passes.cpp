// The two passes over the sections (getpar) and the marks of the keywords used
// (storeusequalifiers); see sections.h.
//
// Between the passes every field-name list and table built from content lines is allocated
// once, at the size the counting pass found, and its count set back to 0: the content-line
// interpreter takes "allocated" as its sign of the storing pass, so a list allocated with no
// entries must stay distinct from one not allocated (alphaname is allocated only when the
// counting pass found an alphanumeric field).
#include <string>

#include "platform/textfmt.h"
#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/sections.h"
#include "instruction/settings.h"

namespace tvx {

namespace {

// The starting values of the settings that the instruction file may change.
void startingvalues() {
  typedirinformation& d = dirinformation;
  cvrtraitname.n = 0;
  d.intrownumber = 0;
  d.realrownumber = 0;
  d.missingvalue = 0.0f;
  randomname.n = 0;
  fixedname.n = 0;
  weightname.n = 0;
  d.numcomb = 0;
  d.tablefile.assign(filenamelength, ' ');
  d.resfile.assign(filenamelength, ' ');
  d.nocv = 0;
  d.no_and = 0;
  d.no_ped_col = 0;
  d.extrelmat = false;
  d.useinbr = false;
  d.numtraitgroups = 1;
  d.tmpdir = fixtext(".", filenamelength);
  d.noprecon = false;
}

}  // namespace

void allocatelists() {
  typedirinformation& d = dirinformation;
  const std::int32_t nint = intname.n, nreal = realname.n, nalpha = alphaname.n;
  const std::int32_t ntraits = traitname.n;

  allocatenames(intname, nint);
  allocatenames(realname, nreal);
  if (nalpha > 0) allocatenames(alphaname, nalpha);
  for (nameslist* list : {&pedname, &ermname, &ermpedname, &snpname, &regname, &traitname,
                          &weightname, &randomname, &fixedname})
    allocatenames(*list, list->n);
  allocatenames(covname, nreal);
  allocatenames(cvrtraitname, d.nocvrtrait);

  allocatesparse(d.datcoltrait, nreal, nint + nalpha + nreal);
  allocatesparse(d.combinations, d.numcomb, ntraits + 1);
  d.numcomb = 0;
}

void getpar(const qvlinstrfile& instrfile, const arguments& qvlarg) {
  typedirinformation& d = dirinformation;
  cmdgiven.assign(cmdgiven.size(), false);
  intname.n = 0;
  traitname.n = 0;
  alphaname.n = 0;
  d.pedfieldtype.assign(static_cast<std::size_t>(instrfile.nlines > 0 ? instrfile.nlines : 0) + 1, 0);
  startingvalues();

  readcommandlines(instrfile, qvlarg);  // counting pass
  allocatelists();
  readcommandlines(instrfile, qvlarg);  // storing pass

  storeusequalifiers(instrfile, qvlarg);
}

void storeusequalifiers(const qvlinstrfile& instrfile, const arguments& qvlarg) {
  qualisused.assign(qualisused.size(), false);
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline)
    for (std::int32_t k = 2; k <= wordcount(qvlarg, iline); ++k)
      if (wordtype(qvlarg, k, iline) == argtype_keyword) {
        std::int32_t code = wordvalue(qvlarg, k, iline);
        if (code >= 1 && code <= ncodes) qualisused[code] = true;
      }
}

}  // namespace tvx
