// Final-message and abort utilities, and the search for a free channel number.
//
// Entry points: exit_info (final message with numbers on standard error, then the process
// ends with a code taken from the situation), virhemessu (two error texts and the abort line
// on standard output and in the warning file, then the run stops), new_unit (the first free
// channel number from 10 to 100).
//
// Exit statuses: the operating system keeps only the low 8 bits of an exit code, so a code
// such as 256 would end the process as a success; exit_info turns every code whose low
// 8 bits are 0 into 1. virhemessu is a stop of the program's own and ends with status 1.
// Every open channel is flushed and closed on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// The exit code exit_info ends with: exitcode itself, or 1 when its low 8 bits are 0.
std::int64_t exitcodeof(std::int64_t exitcode);

// The message line of exit_info: txt, then each value one blank after the last non-blank
// character so far; a value with a fractional part (above 1.0e-4) as fixed point 12 wide
// with 4 decimals, a whole value as an integer in one column more than its digits (2 for
// a magnitude up to 1, and 2 again when that would exceed 10 columns; asterisks when it
// does not fit).
std::string exitinfoline(std::string_view txt, const std::vector<float>& values);

// Writes to standard error the message line without trailing blanks, "Hoofdprogramma: "
// with the name the program was invoked by (when that name is not empty) and
// " Hoofdprogramma wordt nu afgesloten met exitcode:" with the exit code in 5 columns, then
// ends the process with that exit code (see exitcodeof). Does not return.
[[noreturn]] void exit_info(std::string_view txt, std::int64_t exitcode,
                            const std::vector<float>& values = {});

// Writes errormsg, specificmsg (at their full length) and "Program aborted at " with the
// local date and time as free-format records to standard output and then to the warning
// file, and stops the run (exit status 1). Does not return.
[[noreturn]] void virhemessu(std::string_view errormsg, std::string_view specificmsg);

// The first channel number from 10 to 100 that is not open in the output layer (every
// number in that range exists there). When all are open, stops through virhemessu with
// "ERROR(new_unit)" and "No valid unit number from 10-100 available".
int new_unit();

}  // namespace tvx
