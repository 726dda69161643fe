// DATAFILE content lines: one field of the data file per line, in column order, as
// "name type" with the type letter I (integer), A (alphanumeric), T or R (real), upper case
// only. A line without a type letter (one word, or "!" as word 2) draws a warning in each pass
// and declares an integer field. The fields fill intname, alphaname and realname in line
// order; a name may stand once in the three lists together (checkdubvar and the repeat stop
// of storenamepositions). Names are compared as written, also a name that is a keyword
// (the line buffer holds such a first word lower-cased): Alpha and alpha are two names.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/rerror.h"
#include "instruction/settings.h"

namespace tvx::content {

namespace {

// Stops the run when the name in columns ifirstpos..ilastpos of logical line linenumber, as
// written, is already a field of another type than srt ('i', 'a' or 'r'). Only the fields
// of lines above are listed yet.
void checkdubvar(char srt, const qvlinstrfile& instrfile, std::int32_t linenumber,
                 std::int32_t ifirstpos, std::int32_t ilastpos) {
  const std::string_view name =
      linetext(instrfile, linenumber).substr(ifirstpos - 1, ilastpos - ifirstpos + 1);
  const bool clash = (srt != 'i' && findnamenumber(name, instrfile, intname) > 0) ||
                     (srt != 'r' && findnamenumber(name, instrfile, realname) > 0) ||
                     (srt != 'a' && alphaname.allocated && findnamenumber(name, instrfile, alphaname) > 0);
  if (clash) rerror("Name occurs with multiple types A, I or R", name, "", linenumber);
}

}  // namespace

void datafilebranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                    const arguments& qvlarg) {
  const std::int32_t nwords = haswordat(qvlarg, 1, iline) ? qvlarg.n[iline] : 0;
  const std::string_view typeword = wordat(origline, qvlarg, 2, iline);
  char srt = 'i';
  if (nwords == 1 || typeword == "!") {
    const std::string warning =
        " WARNING: Field type is missing! Analysis continues assuming field type is integer. Line: " +
        std::string(trimright(origline));
    io::writefree(io::unit_screen, {warning});
    io::writefree(io::unit_warn, {warning});
  } else if (typeword == "I") {
    srt = 'i';
  } else if (typeword == "A") {
    srt = 'a';
  } else if (typeword == "T" || typeword == "R") {
    srt = 'r';
  } else {
    rerror("Type of variable not recognized", typeword, origline, iline);
  }

  nameslist& list = srt == 'i' ? intname : srt == 'a' ? alphaname : realname;
  std::int32_t& rownumber = srt == 'i'   ? dirinformation.intrownumber
                            : srt == 'a' ? dirinformation.alpharownumber
                                         : dirinformation.realrownumber;
  rownumber = iline;
  if (!list.allocated) {
    ++list.n;
    return;
  }
  const std::int32_t first = wordfirstpos(qvlarg, 1, iline), last = wordlastpos(qvlarg, 1, iline);
  checkdubvar(srt, instrfile, iline, first, last);
  storenamepositions(instrfile, list, origline, iline, first, last, true, 1);
}

}  // namespace tvx::content
