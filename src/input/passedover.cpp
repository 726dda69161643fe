// The warnings of a genotype or data file read: for the IDs that name no animal of the
// pedigree, and the shapes of its records (recordshapes.h).
//
// Entry points: passedoverwarning, warnpassedover, warnread. Such IDs are passed over, not a fault of
// the run; but a file whose IDs all miss the pedigree (another coding of the animals,
// another herd) would give no genotyped animal or no presence flag without a word, so the
// run says how many there were, of how many, and which came first, once per file.
#include <string>

#include "platform/channels.h"
#include "platform/textfmt.h"
#include "input/input.h"

namespace tvx {

std::string passedoverwarning(const passedover& passed) {
  const bool one = passed.npassed == 1;
  return "WARNING: " + inttextshort(passed.npassed) + " of the " + inttextshort(passed.nids) + " IDs of " + passed.file +
         (one ? " has no pedigree record and is passed over; it is " : " have no pedigree record and are passed over; the first is ") +
         inttextshort(passed.first);
}

void warnpassedover(const passedover& passed) {
  if (passed.npassed == 0) return;
  const std::string warning = passedoverwarning(passed);
  io::writefree(io::unit_screen, {warning});
  io::writefree(io::unit_warn, {warning});
}

void warnread(const readnotes& notes) {
  warnshapes(notes.shapes);
  warnpassedover(notes.passed);
}

}  // namespace tvx
