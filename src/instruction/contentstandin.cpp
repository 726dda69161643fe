// Stand-in for the content-line interpreter until it is built: counts one trait per MODEL
// content line in the counting pass (the sizing step reads that count), keeps the last line
// of the sections it does not interpret, and types no MODEL word.
#include "instruction/contentlines.h"
#include "instruction/keywords.h"
#include "instruction/namelists.h"

namespace tvx {

void addlineactions(const qvlinstrfile& instrfile, const std::string&, std::int32_t, std::int32_t,
                    const arguments&, std::int32_t prevcmd) {
  switch (prevcmd) {
    case 0:
      return;
    case kw_model:
      if (!traitname.allocated) ++traitname.n;
      return;
    case kw_combine:
    case kw_pedfile:
    case kw_datafile:
    case kw_ermfile:
    case kw_ermpedfile:
    case kw_snpfile:
    case kw_traitebv:
      return;
    default:
      lastline[prevcmd] = instrfile.nlines;
  }
}

void cmdsetnames(const qvlinstrfile&, std::int32_t, arguments&) {}

}  // namespace tvx
