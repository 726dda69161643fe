// The ways a run ends early; see stops.h.
#include "platform/stops.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/channels.h"

namespace tvx {

namespace {

[[noreturn]] void failline(const std::string& line) {
  io::closeall();
  std::fflush(stdout);
  std::fprintf(stderr, "Tessivondra: %s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(exit_failure);
}

}  // namespace

void endrun(int status) {
  io::closeall();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void stoprun() { endrun(exit_stop); }

void iofail(std::string_view what) { failline(std::string(what)); }

void iofailfile(std::string_view action, std::string_view role, std::string_view name, int err) {
  std::string line = "cannot " + std::string(action) + " " + std::string(role) + " '" + std::string(name) + "'";
  if (err != 0) line += std::string(": ") + std::strerror(err);
  failline(line);
}

void iofailnoname(std::string_view role) { failline("no " + std::string(role) + " name given"); }

void outofmemory(std::string_view what) {
  failline("cannot allocate memory for " + std::string(what));
}

void internalerror(std::string_view what) { failline("internal error: " + std::string(what)); }

}  // namespace tvx
