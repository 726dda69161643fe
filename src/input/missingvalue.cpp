// The missing-value code of the data file, from the keyword "missing".
//
// Entry point: readmissingvalue. Every logical line is searched from its second word on;
// the first "missing" keyword of a line takes the next word of that line as a real number,
// so the last line that has one sets the code. The value word is read whole, by the rules
// of the shared number reader: a word that begins with "/" or the delimiter "," gives no
// value (the code stays), and a "/" ends the number ("12/x" reads as 12). A word that is no
// number, or no word at all after the keyword, is an input/output failure that names the
// instruction file as given, the line and the reason.
#include <string>

#include "platform/infiles.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/input.h"

namespace tvx {

namespace {

// Ends the run: the missing-value code on line iline of the instruction file infile cannot
// be read.
[[noreturn]] void badmissing(std::string_view infile, std::int32_t iline, const std::string& why) {
  iofail("cannot read instruction file '" + filenameof(infile) + "': line " + inttextshort(iline) + " " + why);
}

}  // namespace

float readmissingvalue(const instructions& instr) {
  float missingvalue = 0.0f;
  for (std::int32_t iline = 1; iline <= instr.store.nlines; ++iline) {
    const std::int32_t nwords = wordcount(instr.words, iline);
    for (std::int32_t k = 2; k <= nwords; ++k) {
      if (!iskeyword(instr.words, k, iline, kw_missing)) continue;
      if (k == nwords) badmissing(instr.file, iline, "has no value after the keyword missing");
      const std::string word = wordtext(instr.store, instr.words, k + 1, iline);
      float value = 0.0f;
      const numread got = readreal(word, value);
      if (got == numread::bad)
        badmissing(instr.file, iline, "holds the unreadable missing-value code '" + quotedvalue(word) + "'");
      if (got == numread::value) missingvalue = value;
      break;
    }
  }
  return missingvalue;
}

}  // namespace tvx
