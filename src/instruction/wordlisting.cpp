// The listing of the word table on standard output (writewordlisting; see words.h). It helps
// to see how the reader split and typed an instruction file; no step of the run calls it.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "instruction/words.h"

namespace tvx {

namespace {

// The text of word k of line iline as written, in a field of 100 characters; a longer word
// (a long file name) is shown whole.
std::string wordfield(const instructionstore& store, const wordtable& words, std::int32_t k,
                      std::int32_t iline) {
  return padtext(wordtext(store, words, k, iline), 100);
}

}  // namespace

void writewordlisting(const wordtable& words, const instructionstore& store) {
  io::writefree(io::unit_screen, {" Argument type, value and content of arguments by line of the instruction file"});
  const std::string gap(4, ' ');
  for (std::int32_t i = 1; i <= store.nlines; ++i) {
    io::writeempty(io::unit_screen);
    std::string head = " Line " + inttextshort(i);
    if (wordat(words, 1, i).kind == wordkind::keyword) head += "; new section " + wordfield(store, words, 1, i);
    io::writerecord(io::unit_screen, head);
    io::writefree(io::unit_screen, {"    Argument  Type    Value    From     To     Content"});
    for (std::int32_t k = 1; k <= wordcount(words, i); ++k) {
      const wordentry& w = wordat(words, k, i);
      io::writerecord(io::unit_screen, std::string(6, ' ') + inttext(k, 4) + gap + inttext(kindnumber(w.kind), 4) +
                                           gap + inttext(w.value, 4) + gap + inttext(w.firstpos, 4) + gap +
                                           inttext(w.lastpos, 4) + gap +
                                           std::string(trimright(wordfield(store, words, k, i))));
    }
  }
}

}  // namespace tvx
