// The input-error report; see inputerror.h.
#include "instruction/inputerror.h"

#include <string>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

// Trailing blanks are cut from all three texts first, so fixed-width padded fields compare and
// print by their content alone.
void reportinputerror(std::string_view msg, std::string_view given, std::string_view theline,
                      std::int32_t iline) {
  const std::string_view givenword = trimright(given);
  const std::string_view line = trimright(theline);

  io::writeempty(io::unit_screen);
  // A line number of 0 or less, as the span check in findpair passes, gives the bare header.
  if (iline >= 1)
    io::writefree(io::unit_screen, {"INPUT ERROR on Line number:" + inttext(iline, 8)});
  else
    io::writefree(io::unit_screen, {"INPUT ERROR"});
  io::writefree(io::unit_screen, {trimright(msg)});
  // The Given line appears only when it adds something: findpair passes the MODEL line as both
  // given and theline, so that text is printed once, under Full information.
  if (!givenword.empty() && givenword != line)
    io::writefree(io::unit_screen, {"Given: " + std::string(givenword)});
  if (!line.empty()) {
    io::writefree(io::unit_screen, {"Full information:"});
    io::writefree(io::unit_screen, {line});
  }
  io::writefree(io::unit_screen, {"Program aborted at " + datetime24()});
  io::writeempty(io::unit_screen);
  stopafterreport();
}

}  // namespace tvx
