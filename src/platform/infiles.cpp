// Opening the input files; see infiles.h.
#include "platform/infiles.h"

#include <cerrno>

#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

// Walks back from the end past blanks and NULs only, so "ped.txt  " followed by NUL padding gives
// "ped.txt", while blanks inside or in front of the name stay.
std::string filenameof(std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string(field.substr(0, end));
}

bool utf16mark(std::string_view start) {
  return start.size() >= 2 && (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF");
}

std::FILE* openinput(std::string_view role, std::string_view field, std::string_view readas) {
  if (holdsnoname(field)) iofailnoname(role);
  std::string name = filenameof(field);
  // A NUL left inside the name would cut the C string that fopen sees, so it is reported as not
  // found (ENOENT) rather than opening a shorter name.
  if (name.find('\0') != std::string::npos) iofailfile("open", role, name, ENOENT, readas);
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) iofailfile("open", role, name, errno, readas);
  return f;
}

}  // namespace tvx
