// The line that names a loop of animals; see loopline.h.
#include "records/loopline.h"

#include <algorithm>

#include "platform/textfmt.h"

namespace tvx {

namespace {

constexpr std::size_t loopidsshown = 20;  // IDs of a loop named at most

}  // namespace

std::string loopline(std::size_t n, const std::function<std::int32_t(std::size_t)>& idat) {
  std::string line = "Animals in a loop (pedigree IDs): ";
  const std::size_t nids = n + 1;
  for (std::size_t k = 0; k < std::min(nids, loopidsshown); ++k) {
    if (k > 0) line += " -> ";
    line += inttextshort(idat(k % n));
  }
  if (nids > loopidsshown) line += " -> ...";
  return line;
}

}  // namespace tvx
