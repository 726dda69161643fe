// The messages of a broken pedigree: pedigreefaults.h.
#include "input/pedigreefaults.h"

#include <algorithm>
#include <vector>

#include "input/inreader.h"
#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

const char* parentname(int j) { return j == 1 ? "sire" : "dam"; }

// Finds the run by binary search on firstrecord, so the runs must be in ascending order of their
// first record; for example, with runs starting at records 1 and 501, k = 600 steps back to the
// second run at index 99.
const pedrecord& recordat(const pedigreescan& scan, std::int64_t k) {
  // The last run that begins at or before k.
  auto run = std::upper_bound(scan.runs.begin(), scan.runs.end(), k,
                              [](std::int64_t record, const pedrecordrun& r) { return record < r.firstrecord; });
  // A k before the first run, or past the end of the run before it, is held by no run.
  if (run == scan.runs.begin() || k - (run - 1)->firstrecord >= (run - 1)->count)
    internalerror("pedigree record " + inttextshort(k) + " is not held");
  --run;
  return run->first[k - run->firstrecord];
}

void brokenrecord(const std::string& name, const namedrecord& at, std::int32_t usual, const std::string& what,
                  const std::string& further) {
  // A line of 0 means the line is not known, and the "line ...; " part is then left out.
  const std::string line = at.line > 0 ? "line " + inttextshort(at.line) + "; " : "";
  io::writefree(io::unit_screen,
                {"ERROR in pedigree file " + name + ", record " + inttextshort(at.number) + " (" + line + "animal " +
                 inttextshort(at.rec.animal) + ", sire " + inttextshort(at.rec.sire) + ", dam " +
                 inttextshort(at.rec.dam) + "): " + what + unlikeline(at, usual)});
  if (!further.empty()) io::writefree(io::unit_screen, {further});
  stoprun();
}

void brokenpedigree(const std::string& name, std::int64_t irec, const pedrecord& rec, const std::string& what) {
  std::vector<namedrecord> named{{irec, rec}};
  // Fills in named[0]'s line and its count of values; the result is the usual count that
  // unlikeline compares against.
  const std::int32_t usual = findrecordlines(name, named);
  brokenrecord(name, named[0], usual, what);
}

void repeatedanimal(const pedigreescan& scan, std::int64_t irec, const pedrecord& rec, std::int64_t earlier) {
  // Both records are looked up in one read of the file, so the message can give the earlier
  // record's line as well.
  std::vector<namedrecord> named{{irec, rec}, {earlier, recordat(scan, earlier)}};
  const std::int32_t usual = findrecordlines(scan.name, named);
  brokenrecord(scan.name, named[0], usual,
               "animal " + inttextshort(rec.animal) + " has an earlier record, " +
                   recordnamed(named[1].number, {named[1].line, named[1].line}));
}

}  // namespace tvx
