// The entry of the content-line interpreter: contentline hands every content line to the
// branch of its section (MODEL, COMBINE, PEDFILE, DATAFILE, ERMFILE, ERMPEDFILE, SNPFILE,
// TRAITEBV); a content line of any other section provisionally ends that section at the last
// logical line. Also the helper every branch uses and the MODEL hint.
#include "instruction/content.h"

namespace tvx {

const std::string_view modelsyntaxhint = "!WEIGHT <field name weight> or ~ expected after trait name";

namespace content {

bool isstarword(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline) {
  return wordin(line, words, k, iline) == "*";
}

}  // namespace content

void contentline(instructionreader& r, std::string_view line, std::int32_t iline, std::int32_t section) {
  switch (section) {
    case kw_model:
      content::modelbranch(r, line, iline);
      break;
    case kw_combine:
      content::combinebranch(r, line, iline);
      break;
    case kw_datafile:
      content::datafilebranch(r, line, iline);
      break;
    case kw_pedfile:
    case kw_ermfile:
    case kw_ermpedfile:
    case kw_snpfile:
      content::idfieldbranch(r, line, iline, section);
      break;
    case kw_traitebv:
      content::traitebvbranch(r, line, iline);
      break;
    default:
      // The next section line sets the section's real last line.
      if (section > 0 && section <= ncodes) r.sections.lastline[section] = r.store.nlines;
      break;
  }
}

}  // namespace tvx
