// The entry of the content-line interpreter: addlineactions hands every content line to the
// branch of its section (MODEL, COMBINE, PEDFILE, DATAFILE, ERMFILE, ERMPEDFILE, SNPFILE,
// TRAITEBV); a content line of any other section provisionally ends that section at the last
// logical line. Also the word helpers every branch uses.
#include "instruction/content.h"
#include "instruction/contentlines.h"
#include "instruction/keywords.h"

namespace tvx {

namespace content {

const char* const modelsyntaxhint = "!WEIGHT <field name weight> or ~ expected after trait name";

std::string_view wordat(std::string_view line, const arguments& qvlarg, std::int32_t k,
                        std::int32_t iline) {
  const std::int32_t first = wordfirstpos(qvlarg, k, iline);
  const std::int32_t last = wordlastpos(qvlarg, k, iline);
  if (first < 1 || last < first || last > static_cast<std::int32_t>(line.size())) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view writtenword(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                             std::int32_t iline) {
  return wordat(linetext(instrfile, iline), qvlarg, k, iline);
}

bool isstarword(std::string_view line, const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  return wordat(line, qvlarg, k, iline) == "*";
}

}  // namespace content

void addlineactions(const qvlinstrfile& instrfile, const std::string& origline, std::int32_t /*nowcmd*/,
                    std::int32_t iline, const arguments& qvlarg, std::int32_t prevcmd) {
  switch (prevcmd) {
    case kw_model:
      content::modelbranch(instrfile, origline, iline, qvlarg);
      break;
    case kw_combine:
      content::combinebranch(instrfile, origline, iline, qvlarg);
      break;
    case kw_datafile:
      content::datafilebranch(instrfile, origline, iline, qvlarg);
      break;
    case kw_pedfile:
    case kw_ermfile:
    case kw_ermpedfile:
    case kw_snpfile:
      content::idfieldbranch(instrfile, origline, iline, qvlarg, prevcmd);
      break;
    case kw_traitebv:
      content::traitebvbranch(instrfile, origline, iline, qvlarg);
      break;
    default:
      // The next section line sets the section's real last line.
      if (prevcmd > 0 && prevcmd <= ncodes) lastline[prevcmd] = instrfile.nlines;
      break;
  }
}

}  // namespace tvx
