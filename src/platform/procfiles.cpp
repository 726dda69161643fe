// The system's small text files; see procfiles.h.
#include "platform/procfiles.h"

#include <fstream>
#include <iterator>

#include "platform/textfmt.h"

namespace tvx {

std::string underroot(const std::string& root, std::string_view rel) {
  return root.empty() || root.back() == '/' ? root + std::string(rel) : root + "/" + std::string(rel);
}

std::string filetext(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view statusvalue(std::string_view status, std::string_view name) {
  for (std::size_t at = 0; at < status.size();) {
    const std::size_t end = std::min(status.find('\n', at), status.size());
    const std::string_view line = status.substr(at, end - at);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':')
      return trimspace(line.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

}  // namespace tvx
