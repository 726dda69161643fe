// ID-field declarations of the PEDFILE, ERMFILE, ERMPEDFILE and SNPFILE sections: "name
// [type]" with the type letter I or A in either letter case. Names go to pedname, ermname,
// ermpedname and snpname, each once; a letter that contradicts the DATAFILE type of the same
// name declared above stops the run (checkdubvar2). PEDFILE fields keep their type code in
// pedfieldtype (1 I, 2 A, 0 none), by their pedname index.
//
// ERMFILE lines that begin with "!" declare nothing. Of an SNPFILE section only the line right
// after the section line declares the ID field. ERMFILE and SNPFILE declare one ID field: a
// second, different name stops the run. Names are compared as written, also a name that is
// a keyword (the line buffer holds such a first word lower-cased).
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/keywords.h"
#include "instruction/rerror.h"
#include "instruction/settings.h"

namespace tvx::content {

namespace {

// Stops the run when the name in columns ifirstpos..ilastpos of logical line linenumber, as
// written, declared here with type letter srt ('i' or 'a'), is a DATAFILE field of the other
// type declared above.
void checkdubvar2(char srt, const qvlinstrfile& instrfile, std::int32_t linenumber,
                  std::int32_t ifirstpos, std::int32_t ilastpos) {
  const std::string_view name =
      linetext(instrfile, linenumber).substr(ifirstpos - 1, ilastpos - ifirstpos + 1);
  if (srt == 'a' && findnamenumber(name, instrfile, intname) > 0)
    rerror("Animal specified in datafile with type \"I\", but in another file with \"A\":", name, "",
           linenumber);
  if (srt == 'i' && alphaname.allocated && findnamenumber(name, instrfile, alphaname) > 0)
    rerror("Animal specified in datafile with type \"A\", but in another file with \"I\":", name, "",
           linenumber);
}

// The type code of the line's type word (0 when the line has none) after its checks; a word
// that is no type letter stops the run with badtypemsg.
std::int32_t checktypeword(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                           const arguments& qvlarg, const char* badtypemsg) {
  if (!haswordat(qvlarg, 2, iline)) return 0;
  const std::string_view typeword = wordat(origline, qvlarg, 2, iline);
  const std::int32_t first = wordfirstpos(qvlarg, 1, iline), last = wordlastpos(qvlarg, 1, iline);
  if (typeword == "I" || typeword == "i") {
    checkdubvar2('i', instrfile, iline, first, last);
    return 1;
  }
  if (typeword == "A" || typeword == "a") {
    checkdubvar2('a', instrfile, iline, first, last);
    return 2;
  }
  rerror(badtypemsg, typeword, origline, iline);
}

// Registers word 1 in list. With one entry of room (ERMFILE, SNPFILE) a second, different name
// stops the run with secondmsg.
void registerid(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                const arguments& qvlarg, nameslist& list, const char* secondmsg) {
  const std::string_view name = writtenword(instrfile, qvlarg, 1, iline);
  if (secondmsg != nullptr && findnamenumber(name, instrfile, list) == 0 && list.n >= namesize(list))
    rerror(secondmsg, name, origline, iline);
  storenamepositions(instrfile, list, origline, iline, wordfirstpos(qvlarg, 1, iline),
                     wordlastpos(qvlarg, 1, iline), false, 1);
}

}  // namespace

void idfieldbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                   const arguments& qvlarg, std::int32_t section) {
  const bool hasname = haswordat(qvlarg, 1, iline);
  switch (section) {
    case kw_pedfile: {
      if (!pedname.allocated) {
        ++pedname.n;
        return;
      }
      if (!hasname) return;
      registerid(instrfile, origline, iline, qvlarg, pedname, nullptr);
      if (!intname.allocated) return;
      const std::int32_t code = checktypeword(instrfile, origline, iline, qvlarg,
                                              "Type of variable in pedfile section not correct (must be A or I)");
      if (code == 0) return;
      const std::int32_t field = findnamenumber(writtenword(instrfile, qvlarg, 1, iline), instrfile, pedname);
      if (field < 1 || field >= static_cast<std::int32_t>(dirinformation.pedfieldtype.size()))
        internalerror("PEDFILE field without a type slot");
      dirinformation.pedfieldtype[field] = code;
      return;
    }
    case kw_ermfile:
      if (wordtype(qvlarg, 1, iline) == argtype_delimiter && wordvalue(qvlarg, 1, iline) == delim_excl) return;
      if (!ermname.allocated) {
        ermname.n = 1;
        return;
      }
      if (!hasname) return;
      if (intname.allocated)
        checktypeword(instrfile, origline, iline, qvlarg,
                      "Type of variable in ext rel mat file not correct (must be A or I)");
      registerid(instrfile, origline, iline, qvlarg, ermname,
                 "Only one ID field can be declared for the ext rel mat file");
      return;
    case kw_ermpedfile:
      if (!ermpedname.allocated) {
        ++ermpedname.n;
        return;
      }
      if (!hasname) return;
      if (intname.allocated)
        checktypeword(instrfile, origline, iline, qvlarg,
                      "Type of variable in ext rel mat file not correct (must be A or I)");
      registerid(instrfile, origline, iline, qvlarg, ermpedname, nullptr);
      return;
    case kw_snpfile:
      if (iline != firstline[kw_snpfile] + 1) return;
      if (!snpname.allocated) {
        snpname.n = 1;
        return;
      }
      if (!hasname) return;
      if (intname.allocated)
        checktypeword(instrfile, origline, iline, qvlarg,
                      "Type of variable in SNP covariate file not correct (must be A or I)");
      registerid(instrfile, origline, iline, qvlarg, snpname,
                 "Only one ID field can be declared for the SNP covariate files");
      return;
    default:
      internalerror("ID-field declaration of an unknown section");
  }
}

}  // namespace tvx::content
