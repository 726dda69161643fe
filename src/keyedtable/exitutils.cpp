// Final-message and abort utilities; see exitutils.h.
#include "keyedtable/exitutils.h"

#include <cerrno>
#include <cmath>
#include <string>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// The text of one value in the message line.
std::string valuetext(float v) {
  // For example, 2.5 has a fractional part of 0.5 and is written fixed point.
  if (std::fabs(v - std::trunc(v)) > 1.0e-4f) return realtextfixed(v, 12, 4);
  int width = 2;
  float mag = std::fabs(v);
  if (mag > 1.0f) {
    float digits = std::trunc(std::log10(mag));
    // For example, 345 gives trunc(log10) 2 and width 4: three digits plus a column. NaN and
    // infinity end up with width 2 too.
    width = digits + 2.0f > 10.0f ? 2 : static_cast<int>(digits) + 2;
  }
  // A whole value of 10 columns or fewer lies well inside 64 bits; larger ones, and
  // infinities or undefined values, do not fit their 2 columns.
  if (!std::isfinite(v) || mag >= 1.0e10f) return std::string(width, '*');
  // The value is below 1.0e10 here, so the truncated number fits the 64-bit cast.
  return inttext(static_cast<std::int64_t>(std::trunc(v)), width);
}

}  // namespace

std::int64_t exitcodeof(std::int64_t exitcode) {
  // For example, 0 and 256 become 1, while 257 stays 257. Only a code whose low 8 bits are 0 is
  // replaced, so the status passed on is never 0.
  return (exitcode & 0xff) == 0 ? 1 : exitcode;
}

std::string exitmessageline(std::string_view text, const std::vector<float>& values) {
  std::string line(text);
  for (float v : values) {
    // Trailing blanks are trimmed before each value, so every value sits one blank after the last
    // non-blank character; the padding inside a value stays.
    line.resize(trimright(line).size());
    line += ' ';
    line += valuetext(v);
  }
  return line;
}

void exitwithmessage(std::string_view text, std::int64_t exitcode, const std::vector<float>& values) {
  std::int64_t code = exitcodeof(exitcode);
  io::writerecord(io::unit_error, trimright(exitmessageline(text, values)));
  // program_invocation_name is the glibc variable declared through errno.h; a null pointer is read
  // as an empty name.
  std::string_view name = trimright(program_invocation_name != nullptr ? program_invocation_name : "");
  if (!name.empty()) io::writerecord(io::unit_error, "Hoofdprogramma: " + std::string(name));
  io::writerecord(io::unit_error, " Hoofdprogramma wordt nu afgesloten met exitcode:" + inttext(code, 5));
  stopwithstatus(static_cast<int>(code & 0xff));
}

void abortwithmessage(std::string_view errortext, std::string_view detailtext) {
  std::string aborted = "Program aborted at " + datetime24();
  // The same three records go to standard output first, then to the warning file.
  for (int unit : {io::unit_screen, io::unit_warn}) {
    io::writefree(unit, {errortext});
    io::writefree(unit, {detailtext});
    io::writefree(unit, {aborted});
  }
  stoprun();
}

int freechannel() {
  for (int unit = 10; unit <= 100; ++unit)
    if (!io::unitopen(unit)) return unit;
  // abortwithmessage does not return, so the function needs no return value after it.
  abortwithmessage("ERROR(new_unit)", "No valid unit number from 10-100 available");
}

}  // namespace tvx
