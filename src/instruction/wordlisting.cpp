// The listing of the word tables on standard output (writearguments; see words.h). It helps
// to see how the reader split and typed an instruction file; no step of the run calls it.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/words.h"

namespace tvx {

namespace {

// The text of word k of line iline as written, in a field of 100 characters; a longer word
// (a long file name) is shown whole.
std::string wordfield(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                      std::int32_t iline) {
  return padtext(wordtext(instrfile, qvlarg, k, iline), 100);
}

}  // namespace

void writearguments(const arguments& qvlarg, const qvlinstrfile& instrfile) {
  io::writefree(io::unit_screen, {" Argument type, value and content of arguments by line of the instruction file"});
  const std::string gap(4, ' ');
  for (std::int32_t i = 1; i <= instrfile.nlines; ++i) {
    io::writeempty(io::unit_screen);
    std::string head = " Line " + inttextshort(i);
    if (wordtype(qvlarg, 1, i) == argtype_keyword)
      head += "; new section " + wordfield(instrfile, qvlarg, 1, i);
    io::writerecord(io::unit_screen, head);
    io::writefree(io::unit_screen, {"    Argument  Type    Value    From     To     Content"});
    for (std::int32_t k = 1; k <= wordcount(qvlarg, i); ++k)
      io::writerecord(io::unit_screen,
                      std::string(6, ' ') + inttext(k, 4) + gap + inttext(wordtype(qvlarg, k, i), 4) + gap +
                          inttext(wordvalue(qvlarg, k, i), 4) + gap + inttext(wordfirstpos(qvlarg, k, i), 4) +
                          gap + inttext(wordlastpos(qvlarg, k, i), 4) + gap +
                          std::string(trimright(wordfield(instrfile, qvlarg, k, i))));
  }
}

}  // namespace tvx
