// The line that names a loop of animals; see loopline.h.
#include "records/loopline.h"

#include <algorithm>

#include "platform/textfmt.h"

namespace tvx {

namespace {

constexpr std::size_t loopidsshown = 20;  // IDs of a loop named at most

}  // namespace

std::string loopline(const std::vector<std::int32_t>& ids) {
  std::string line = "Animals in a loop (pedigree IDs): ";
  const std::size_t nids = ids.size() + 1;
  for (std::size_t k = 0; k < std::min(nids, loopidsshown); ++k) {
    if (k > 0) line += " -> ";
    line += inttextshort(ids[k % ids.size()]);
  }
  if (nids > loopidsshown) line += " -> ...";
  return line;
}

}  // namespace tvx
