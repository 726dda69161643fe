// The system's small text files; see procfiles.h.
#include "platform/procfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/textfmt.h"

namespace tvx {

std::string underroot(const std::string& root, std::string_view rel) {
  return root.empty() || root.back() == '/' ? root + std::string(rel) : root + "/" + std::string(rel);
}

bool readsmallfile(const std::string& path, std::string& text) {
  // Read with the system's calls: a file of a process that ends while it is read fails with
  // an error (ESRCH), which the C++ library's file streams raise as an exception.
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) text.clear();
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return !text.empty();
}

std::string filetext(const std::string& path) {
  std::string text;
  readsmallfile(path, text);
  return text;
}

bool wholenumber(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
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
