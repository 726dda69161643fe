// Yostra mode: the labels of the base populations from the solver code file "ysCodes.bin".
//
// Entry point: ysreadlabelsbasepops. The file is a byte stream of signed 32-bit
// little-endian integers and 25-byte blank-padded texts: oldmaxalpha, nnoclass, nclass,
// ysnoclass(1..nnoclass), ysclass(1..nclass), the effect names (1..nnoclass), then for each
// effect e with ysclass(e) = e a block of ysnoclass(e) level labels. The block of the
// effect named like the first PEDFILE field gives base population k the label of level
// nindiv + k (one blank, then its first 24 characters); a base population beyond the end of
// that block keeps the label of its code. The file is read sequentially and nothing is
// allocated by its counts. Without the file the labels are the group IDs as numbers.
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

constexpr const char* yscodealphafile = "ysCodes.bin";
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
  iofail(std::string("malformed solver code file '") + yscodealphafile + "'");
}

}  // namespace

void ysreadlabelsbasepops(typebasepop& basepop, std::int32_t nindiv, const qvlinstrfile& instrfile) {
  struct stat st;
  if (::stat(yscodealphafile, &st) != 0 && errno == ENOENT) {
    io::writefree(io::unit_screen,
                  {" File with original labels of genetic groups not found. Coded labels will be used for reports."});
    for (std::int32_t k = 1; k <= basepop.npop; ++k) basepop.label[k] = codedlabel(basepop.fileid[k]);
    return;
  }
  io::writefree(io::unit_screen, {" File with original labels of genetic groups found. "});

  // With no PEDFILE field there is no name, and an empty name matches no effect.
  const std::string namegeneff = pedname.n >= 1 ? nametext(instrfile, pedname, 1) : std::string();

  inreader r;
  inopen(r, "solver code file", yscodealphafile);
  readcount(r);  // oldmaxalpha, not used
  const std::int32_t nnoclass = readcount(r);
  const std::int32_t nclass = readcount(r);
  if (nnoclass < 0 || nclass < 0 || nclass < nnoclass) malformed();
  std::vector<std::int32_t> ysnoclass;
  for (std::int32_t e = 1; e <= nnoclass; ++e) {
    ysnoclass.push_back(readcount(r));
    if (ysnoclass.back() < 0) malformed();
  }
  std::vector<std::int32_t> ysclass;
  for (std::int32_t e = 1; e <= nclass; ++e) ysclass.push_back(readcount(r));
  std::vector<std::string> yseffectnames;
  for (std::int32_t e = 1; e <= nnoclass; ++e) yseffectnames.push_back(readtext(r));

  for (std::int32_t e = 1; e <= nnoclass; ++e) {
    if (ysclass[static_cast<std::size_t>(e - 1)] != e) continue;
    const std::int32_t nlevels = ysnoclass[static_cast<std::size_t>(e - 1)];
    const bool match = !namegeneff.empty() &&
                       trimright(yseffectnames[static_cast<std::size_t>(e - 1)]) == trimright(namegeneff);
    for (std::int32_t level = 1; level <= nlevels; ++level) {
      char label[textbytes];
      if (!nextbytes(r, label, textbytes)) infail(r, "the file ends early");
      const std::int64_t k = std::int64_t{level} - nindiv;
      if (match && k >= 1 && k <= basepop.npop)
        basepop.label[k] = " " + std::string(label, basepoplabelwidth - 1);
    }
    if (match)
      for (std::int64_t k = std::max<std::int64_t>(std::int64_t{nlevels} - nindiv + 1, 1); k <= basepop.npop; ++k)
        basepop.label[k] = codedlabel(basepop.fileid[k]);
  }
  inclose(r);
}

}  // namespace tvx
