// Yostra mode: the labels of the base populations from the solver code file "ysCodes.bin".
//
// Entry point: readbasepoplabels. The file is a byte stream of signed 32-bit little-endian
// integers and 25-byte blank-padded texts: a count that is not used, the number of effects
// neffects, the number of class entries nclass (at least neffects), the number of levels of
// each effect, the class entry of each of the nclass places, the effect names, then for each
// effect e whose class entry is e a block of its level labels. The block of the effect named
// like the first PEDFILE field gives base population k the label of level nindiv + k (one
// blank, then its first 24 characters); a base population beyond the end of that block keeps
// the label of its code. When several effects carry the name, the last one counts. The file
// is read sequentially and nothing is allocated by its counts. Without the file the labels
// are the group IDs as numbers.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

constexpr const char* solvercodefile = "ysCodes.bin";
constexpr std::size_t textbytes = 25;

// The next count of the file; a file that ends first is an input/output failure.
std::int32_t readcount(inreader& r) {
  std::int32_t v = 0;
  if (!nextint32le(r, v)) infail(r, "the file ends early");
  return v;
}

// The next 25-byte text of the file; a file that ends first is an input/output failure.
std::string readtext(inreader& r) {
  char text[textbytes];
  if (!nextbytes(r, text, textbytes)) infail(r, "the file ends early");
  return std::string(text, textbytes);
}

// Ends the run: counts that no solver code file can hold.
[[noreturn]] void malformed() {
  iofail(std::string("malformed solver code file '") + solvercodefile + "'");
}

// One effect of the solver code file, as far as the file's head describes it.
struct solvereffect {
  std::int32_t nlevels = 0;     // number of its levels
  std::int32_t classentry = 0;  // its class entry: its own number when a block of labels follows
  std::string name;             // its name, 25 characters
};

}  // namespace

void readbasepoplabels(std::string_view pedfieldname, std::int32_t nindiv, typebasepop& basepop) {
  struct stat st;
  if (::stat(solvercodefile, &st) != 0 && errno == ENOENT) {
    io::writefree(io::unit_screen,
                  {" File with original labels of genetic groups not found. Coded labels will be used for reports."});
    for (std::int32_t k = 1; k <= basepop.npop; ++k) basepop.label[k] = codedlabel(basepop.fileid[k]);
    return;
  }
  io::writefree(io::unit_screen, {" File with original labels of genetic groups found. "});

  inreader r;
  inopen(r, "solver code file", solvercodefile);
  readcount(r);  // not used
  const std::int32_t neffects = readcount(r);
  const std::int32_t nclass = readcount(r);
  if (neffects < 0 || nclass < 0 || nclass < neffects) malformed();
  // Grown one effect at a time as the file is read, so a count the file cannot back
  // allocates nothing beyond what it holds.
  std::vector<solvereffect> effects;
  for (std::int32_t e = 1; e <= neffects; ++e) {
    solvereffect effect;
    effect.nlevels = readcount(r);
    if (effect.nlevels < 0) malformed();
    effects.push_back(effect);
  }
  for (solvereffect& effect : effects) effect.classentry = readcount(r);
  for (std::int32_t extra = neffects; extra < nclass; ++extra) readcount(r);  // class entries of no effect
  for (solvereffect& effect : effects) effect.name = readtext(r);

  // With no PEDFILE field there is no name, and an empty name matches no effect.
  const std::string_view wanted = trimright(pedfieldname);
  std::int32_t e = 0;
  for (const solvereffect& effect : effects) {
    ++e;
    if (effect.classentry != e) continue;
    const bool match = !wanted.empty() && trimright(effect.name) == wanted;
    for (std::int32_t level = 1; level <= effect.nlevels; ++level) {
      char label[textbytes];
      if (!nextbytes(r, label, textbytes)) infail(r, "the file ends early");
      const std::int64_t k = std::int64_t{level} - nindiv;
      if (match && k >= 1 && k <= basepop.npop) basepop.label[k] = " " + std::string(label, basepoplabelwidth - 1);
    }
    if (match)
      for (std::int64_t k = std::max<std::int64_t>(std::int64_t{effect.nlevels} - nindiv + 1, 1); k <= basepop.npop; ++k)
        basepop.label[k] = codedlabel(basepop.fileid[k]);
  }
  inclose(r);
}

}  // namespace tvx
