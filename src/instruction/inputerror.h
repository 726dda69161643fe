// The input-error report: the one way the instruction reader reports an error in the
// instruction file.
//
// Entry point: reportinputerror. The report goes to standard output as free-format records,
// every one that holds text beginning with one blank:
//   (empty line)
//   INPUT ERROR on Line number:<line number in 8 columns>     or  INPUT ERROR  (line 0 or less)
//   <msg>
//   Given: <given>            when given is not blank and differs from theline
//   Full information:         when theline is not blank
//   <theline>
//   Program aborted at <24-character local date and time>
//   (empty line)
// Trailing blanks of the three texts do not count; leading blanks stay.
#pragma once

#include <cstdint>
#include <string_view>

namespace tvx {

// Writes the input-error report and ends the run with exit status 1 (raises the stop).
[[noreturn]] void reportinputerror(std::string_view msg, std::string_view given, std::string_view theline,
                                   std::int32_t iline);

}  // namespace tvx
