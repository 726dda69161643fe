// The messages of a broken pedigree: pedigreefaults.h.
#include "input/pedigreefaults.h"

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

// "sire" for j = 1, "dam" for j = 2.
const char* parentname(int j) { return j == 1 ? "sire" : "dam"; }

// Writes the broken-pedigree message for record irec of the file name and stops the run.
[[noreturn]] void brokenpedigree(const std::string& name, std::int64_t irec, const pedrecord& rec,
                                 const std::string& what) {
  io::writefree(io::unit_screen,
                {"ERROR in pedigree file " + name + ", record " + inttextshort(irec) + " (animal " +
                 inttextshort(rec.animal) + ", sire " + inttextshort(rec.sire) + ", dam " + inttextshort(rec.dam) +
                 "): " + what});
  stoprun();
}

// Stops the run: the animal of record irec is the animal of the earlier record earlier too.
[[noreturn]] void repeatedanimal(const std::string& name, std::int64_t irec, const pedrecord& rec,
                                 std::int64_t earlier) {
  brokenpedigree(name, irec, rec,
                 "animal " + inttextshort(rec.animal) + " has an earlier record, record " + inttextshort(earlier));
}

}  // namespace tvx
