// The ways a run ends early; see stops.h.
#include "platform/stops.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

[[noreturn]] void fail(stopkind kind, std::string line) { throw runstop(kind, exit_failure, std::move(line)); }

}  // namespace

void stoprun() { throw runstop(stopkind::programstop, exit_stop, ""); }

void stopafterreport() { throw runstop(stopkind::inputerror, exit_stop, ""); }

void iofail(std::string_view what) { fail(stopkind::iofailure, std::string(what)); }

void iofailfile(std::string_view action, std::string_view role, std::string_view name, int err,
                std::string_view after) {
  std::string line =
      "cannot " + std::string(action) + " " + std::string(role) + " '" + std::string(name) + "'" + std::string(after);
  if (err != 0) line += std::string(": ") + std::strerror(err);
  fail(stopkind::iofailure, line);
}

void iofailnoname(std::string_view role) { fail(stopkind::iofailure, "no " + std::string(role) + " name given"); }

void outofmemory(std::string_view what) {
  fail(stopkind::nomemory, "cannot allocate memory for " + std::string(what));
}

void internalerror(std::string_view what) { fail(stopkind::internal, "internal error: " + std::string(what)); }

void stopwithstatus(int status) { throw runstop(stopkind::exitcode, status, ""); }

int finishstop(const runstop& stop) {
  io::closeall();
  std::fflush(stdout);
  if (!stop.line.empty()) {
    // A file name or other text in the line may hold any byte: its control characters are
    // shown as \xHH, so the message stays one line and does nothing to the terminal.
    const std::string line = "Tessivondra: " + showcontrols(stop.line) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
  return stop.status;
}

runstop unexpectedstop(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const runstop& stop) {
    return stop;
  } catch (const std::bad_alloc&) {
    return runstop(stopkind::nomemory, exit_failure, "cannot allocate memory");
  } catch (const std::exception& other) {
    return runstop(stopkind::internal, exit_failure, std::string("internal error: ") + other.what());
  } catch (...) {
    return runstop(stopkind::internal, exit_failure, "internal error: an unknown exception");
  }
}

}  // namespace tvx
