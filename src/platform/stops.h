// The ways a run ends early: every stop is a typed error (runstop) raised where the fault
// is found and caught once, in main, which ends the process with the stop's exit status.
//
// Exit statuses: 0 for a normal end, 1 for every stop the program makes itself after its
// message (input-error report, own-ancestor report, a missing trait, a broken pedigree),
// 2 for a failure of the input/output layer, a memory failure or an internal error, which
// write one line on standard error beginning with "Tessivondra: ". That line stays one line
// whatever it holds: its control characters (a file name may hold any byte) are shown as
// \xHH, as showcontrols (textfmt.h) shows them, and a name in it is shown whole. On the way
// out every open file is flushed and closed, so lines already written to the run log stay;
// a report file still being written is incomplete and is removed (channels.h).
//
// Nothing below ends the process: the raising functions throw, and finishstop, called by
// main (and by tests that run a step the way main does), writes the one standard-error line
// and gives the status to exit with.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tvx {

constexpr int exit_normal = 0;
constexpr int exit_stop = 1;
constexpr int exit_failure = 2;

// What ended the run early.
enum class stopkind {
  inputerror,   // the input-error report of the instruction reader was written (status 1)
  programstop,  // another stop of the program's own; its message was written (status 1)
  iofailure,    // a file could not be opened, read or written, or a value read (status 2)
  nomemory,     // memory could not be had (status 2)
  internal,     // a broken invariant (status 2)
  exitcode,     // the exit utility of the keyed-table component: a status of its own
};

// A stop on its way to main. line is the standard-error line without "Tessivondra: " (empty
// for the stops whose message is already written); status is the exit status.
struct runstop : std::exception {
  stopkind kind = stopkind::internal;
  int status = exit_failure;
  std::string line;

  runstop(stopkind k, int s, std::string l) : kind(k), status(s), line(std::move(l)) {}
  const char* what() const noexcept override { return line.c_str(); }
};

// A stop of the program's own after its message has been written (exit status 1).
[[noreturn]] void stoprun();

// The input-error report has been written (exit status 1).
[[noreturn]] void stopafterreport();

// "Tessivondra: <what>" on standard error (exit status 2).
[[noreturn]] void iofail(std::string_view what);

// "Tessivondra: cannot <action> <role> '<name>'<after>: <strerror(err)>", for example
// "cannot open pedigree file 'ped.txt': No such file or directory"; after is empty but for a
// file whose messages say how it is read. With err 0 the ": <reason>" part is left out. The
// name is shown whole, its control characters as \xHH.
[[noreturn]] void iofailfile(std::string_view action, std::string_view role, std::string_view name,
                             int err, std::string_view after = {});

// "Tessivondra: no <role> name given" (a file name that no section gave).
[[noreturn]] void iofailnoname(std::string_view role);

// "Tessivondra: cannot allocate memory for <what>".
[[noreturn]] void outofmemory(std::string_view what);

// "Tessivondra: internal error: <what>" (a broken invariant).
[[noreturn]] void internalerror(std::string_view what);

// Ends the run with exactly the given exit status after the caller's own message.
[[noreturn]] void stopwithstatus(int status);

// The end of a run that stopped: flushes and closes every channel (a report still being
// written is removed), writes the stop's standard-error line if it has one (its control
// characters shown as \xHH), and returns the exit status.
int finishstop(const runstop& stop);

// The stop for an exception that no step turned into a runstop: a std::bad_alloc is the
// memory failure "cannot allocate memory", anything else an internal error.
runstop unexpectedstop(const std::exception_ptr& e);

}  // namespace tvx
