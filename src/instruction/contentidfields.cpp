// ID-field declarations of the PEDFILE, ERMFILE, ERMPEDFILE and SNPFILE sections: "name
// [type]" with the type letter I or A in either letter case. Names go to the pedigree, ERM,
// ERM pedigree and SNP field lists, each once; a letter that contradicts the DATAFILE type of
// the same name declared above stops the run (checkdatafiletype). PEDFILE fields keep their
// type code in pedfieldtype (1 I, 2 A, 0 none), by their number among the PEDFILE fields.
//
// ERMFILE lines that begin with "!" declare nothing. Of an SNPFILE section only the line right
// after the section line declares the ID field. ERMFILE and SNPFILE declare one ID field: a
// second, different name stops the run. Names are compared as written, also a name that is
// a keyword (the walk's line holds such a first word lower-cased).
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

namespace {

// Stops the run when the name word 1 of line iline, as written, declared here with type
// letter I (intfield) or A (alphafield), is a DATAFILE field of the other of these two types
// declared above.
void checkdatafiletype(const instructionreader& r, wordkind letter, std::int32_t iline) {
  const std::string name = wordtext(r.store, r.words, 1, iline);
  const wordkind declared = findfield(name, r.store, r.names).kind;
  if (letter == wordkind::alphafield && declared == wordkind::intfield)
    reportinputerror("Animal specified in datafile with type \"I\", but in another file with \"A\":", name, "", iline);
  if (letter == wordkind::intfield && declared == wordkind::alphafield)
    reportinputerror("Animal specified in datafile with type \"A\", but in another file with \"I\":", name, "", iline);
}

// The type code of the line's type word (0 when the line has none) after its checks; a word
// that is no type letter stops the run with badtypemsg.
std::int32_t checktypeword(const instructionreader& r, std::string_view line, std::int32_t iline,
                           std::string_view badtypemsg) {
  if (!haswordat(r.words, 2, iline)) return 0;
  const std::string_view typeword = wordin(line, r.words, 2, iline);
  if (typeword == "I" || typeword == "i") {
    checkdatafiletype(r, wordkind::intfield, iline);
    return 1;
  }
  if (typeword == "A" || typeword == "a") {
    checkdatafiletype(r, wordkind::alphafield, iline);
    return 2;
  }
  reportinputerror(badtypemsg, typeword, line, iline);
}

// Registers word 1 in list. With one entry of room (ERMFILE, SNPFILE) a second, different name
// stops the run with secondmsg.
void registerid(instructionreader& r, std::string_view line, std::int32_t iline, namelist& list,
                std::string_view secondmsg) {
  const std::string name = wordtext(r.store, r.words, 1, iline);
  if (!secondmsg.empty() && findname(name, r.store, list) == 0 && list.n >= namesize(list))
    reportinputerror(secondmsg, name, line, iline);
  const wordentry& w = wordat(r.words, 1, iline);
  addname(r.store, list, line, iline, w.firstpos, w.lastpos, namerepeat::ignored);
}

}  // namespace

void idfieldbranch(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section) {
  const bool counting = r.pass == readerpass::counting;
  const bool hasname = haswordat(r.words, 1, iline);
  fieldnames& names = r.names;
  switch (section) {
    case kw_pedfile: {
      if (counting) {
        ++names.pedigreefields.n;
        return;
      }
      if (!hasname) return;
      registerid(r, line, iline, names.pedigreefields, "");
      const std::int32_t code =
          checktypeword(r, line, iline, "Type of variable in pedfile section not correct (must be A or I)");
      if (code == 0) return;
      const std::int32_t field = findname(wordtext(r.store, r.words, 1, iline), r.store, names.pedigreefields);
      if (field < 1 || field > r.settings.pedfieldtype.count()) internalerror("PEDFILE field without a type slot");
      r.settings.pedfieldtype[field] = code;
      return;
    }
    case kw_ermfile:
      if (isdelimiterword(r.words, 1, iline, delimiter::exclamation)) return;
      if (counting) {
        names.ermfields.n = 1;
        return;
      }
      if (!hasname) return;
      checktypeword(r, line, iline, "Type of variable in ext rel mat file not correct (must be A or I)");
      registerid(r, line, iline, names.ermfields, "Only one ID field can be declared for the ext rel mat file");
      return;
    case kw_ermpedfile:
      if (counting) {
        ++names.ermpedigreefields.n;
        return;
      }
      if (!hasname) return;
      checktypeword(r, line, iline, "Type of variable in ext rel mat file not correct (must be A or I)");
      registerid(r, line, iline, names.ermpedigreefields, "");
      return;
    case kw_snpfile:
      if (iline != r.sections.firstline[kw_snpfile] + 1) return;
      if (counting) {
        names.snpfields.n = 1;
        return;
      }
      if (!hasname) return;
      checktypeword(r, line, iline, "Type of variable in SNP covariate file not correct (must be A or I)");
      registerid(r, line, iline, names.snpfields, "Only one ID field can be declared for the SNP covariate files");
      return;
    default:
      internalerror("ID-field declaration of an unknown section");
  }
}

}  // namespace tvx::content
