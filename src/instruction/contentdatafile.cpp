// DATAFILE content lines: one field of the data file per line, in column order, as
// "name type" with the type letter I (integer), A (alphanumeric), T or R (real), upper case
// only. A line without a type letter (one word, or "!" as word 2) draws a warning in each pass
// and declares an integer field. The fields fill the integer, alphanumeric and real field
// lists in line order; a name may stand once in the three lists together (checktypeclash and
// the repeat stop of addname). Names are compared as written, also a name that is a keyword
// (the walk's line holds such a first word lower-cased): Alpha and alpha are two names.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

namespace {

// Stops the run when the name in columns firstpos..lastpos of logical line iline, as written,
// is already a field of another kind than kind. Only the fields of lines above are listed yet.
void checktypeclash(const instructionreader& r, wordkind kind, std::int32_t iline, std::int32_t firstpos,
                    std::int32_t lastpos) {
  const std::string_view name = linetext(r.store, iline).substr(firstpos - 1, lastpos - firstpos + 1);
  // A name stands in one list at most, so the list findfield finds it in is its only one.
  const wordkind declared = findfield(name, r.store, r.names).kind;
  if (declared != wordkind::text && declared != kind)
    reportinputerror("Name occurs with multiple types A, I or R", name, "", iline);
}

}  // namespace

void datafilebranch(instructionreader& r, std::string_view line, std::int32_t iline) {
  const std::int32_t nwords = wordcount(r.words, iline);
  const std::string_view typeword = wordin(line, r.words, 2, iline);
  wordkind kind = wordkind::intfield;
  if (nwords == 1 || typeword == "!") {
    const std::string warning =
        " WARNING: Field type is missing! Analysis continues assuming field type is integer. Line: " +
        std::string(trimright(line));
    io::writefree(io::unit_screen, {warning});
    io::writefree(io::unit_warn, {warning});
  } else if (typeword == "I") {
    kind = wordkind::intfield;
  } else if (typeword == "A") {
    kind = wordkind::alphafield;
  } else if (typeword == "T" || typeword == "R") {
    kind = wordkind::realfield;
  } else {
    reportinputerror("Type of variable not recognized", typeword, line, iline);
  }

  fieldnames& names = r.names;
  instructionsettings& s = r.settings;
  namelist& list = kind == wordkind::intfield     ? names.integerfields
                   : kind == wordkind::alphafield ? names.alphafields
                                                  : names.realfields;
  std::int32_t& rownumber = kind == wordkind::intfield     ? s.intrownumber
                            : kind == wordkind::alphafield ? s.alpharownumber
                                                           : s.realrownumber;
  rownumber = iline;
  if (r.pass == readerpass::counting) {
    ++list.n;
    return;
  }
  const wordentry& w = wordat(r.words, 1, iline);
  checktypeclash(r, kind, iline, w.firstpos, w.lastpos);
  addname(r.store, list, line, iline, w.firstpos, w.lastpos, namerepeat::refused);
}

}  // namespace tvx::content
