// Final-message and abort utilities, and the search for a free channel number.
//
// Entry points: exitwithmessage (final message with numbers on standard error, then the
// process ends with a code taken from the situation), abortwithmessage (two error texts and
// the abort line on standard output and in the warning file, then the run stops),
// freechannel (the first free channel number from 10 to 100).
//
// Exit statuses: the operating system keeps only the low 8 bits of an exit code, so a code
// such as 256 would end the process as a success; exitwithmessage turns every code whose
// low 8 bits are 0 into 1. abortwithmessage is a stop of the program's own and ends with
// status 1. Both raise their stop (platform/stops.h); every open channel is flushed and
// closed on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// The exit status exitwithmessage ends with: exitcode itself, or 1 when its low 8 bits are 0.
std::int64_t exitcodeof(std::int64_t exitcode);

// The message line of exitwithmessage: text, then each value one blank after the last
// non-blank character so far; a value with a fractional part (above 1.0e-4) as fixed point
// 12 wide with 4 decimals, a whole value as an integer in one column more than its digits
// (2 for a magnitude up to 1, and 2 again when that would exceed 10 columns; asterisks when
// it does not fit).
std::string exitmessageline(std::string_view text, const std::vector<float>& values);

// Writes to standard error the message line without trailing blanks, "Hoofdprogramma: "
// with the name the program was invoked by (when that name is not empty) and
// " Hoofdprogramma wordt nu afgesloten met exitcode:" with the exit code in 5 columns, then
// ends the run with that exit code (see exitcodeof). Does not return.
[[noreturn]] void exitwithmessage(std::string_view text, std::int64_t exitcode,
                                  const std::vector<float>& values = {});

// Writes errortext, detailtext (at their full length) and "Program aborted at " with the
// local date and time as free-format records to standard output and then to the warning
// file, and stops the run (exit status 1). Does not return.
[[noreturn]] void abortwithmessage(std::string_view errortext, std::string_view detailtext);

// The first channel number from 10 to 100 that is not open in the output layer (every
// number in that range exists there). When all are open, stops through abortwithmessage
// with "ERROR(new_unit)" and "No valid unit number from 10-100 available".
int freechannel();

}  // namespace tvx
