// The ways a run ends early.
//
// Exit statuses: 0 for a normal end, 1 for every stop the program makes itself after its
// message (input-error report, own-ancestor report, a missing trait, a broken pedigree),
// 2 for a failure of the input/output layer or an internal error, which write one line on
// standard error beginning with "Tessivondra: ". Every open file is flushed and closed
// first, so lines already written to the run log stay; a report file still being written
// is incomplete and is removed (channels.h).
#pragma once

#include <string_view>

namespace tvx {

constexpr int exit_normal = 0;
constexpr int exit_stop = 1;
constexpr int exit_failure = 2;

// Ends the run after a message of the program's own has been written (exit status 1).
[[noreturn]] void stoprun();

// Ends the run with "Tessivondra: <what>" on standard error (exit status 2).
[[noreturn]] void iofail(std::string_view what);

// Ends the run with "Tessivondra: cannot <action> <role> '<name>': <strerror(err)>",
// for example "cannot open pedigree file 'ped.txt': No such file or directory".
// With err 0 the ": <reason>" part is left out.
[[noreturn]] void iofailfile(std::string_view action, std::string_view role, std::string_view name,
                             int err);

// Ends the run with "Tessivondra: no <role> name given" (a file name that no section gave).
[[noreturn]] void iofailnoname(std::string_view role);

// Ends the run with "Tessivondra: cannot allocate memory for <what>".
[[noreturn]] void outofmemory(std::string_view what);

// Ends the run with "Tessivondra: internal error: <what>" (a broken invariant).
[[noreturn]] void internalerror(std::string_view what);

// Ends the process with the given status after flushing and closing every channel.
[[noreturn]] void endrun(int status);

}  // namespace tvx
