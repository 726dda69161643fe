// Default mode, a parent that is not the animal of an earlier record: which fault it is
// (parentnotearlier, pedigreefaults.h). The coding in file order meets it at the first such
// record; the parent is then the record's own animal, the animal of no record, or the animal
// of a later record. In the last case the parents of that later record, and theirs, may lead
// back to the record's animal: a loop, which no order of the records mends. The search goes
// through the records by the animals' first records, found once for the whole file.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "records/loopline.h"
#include "input/inreader.h"
#include "input/pedigreefaults.h"

namespace tvx {

namespace {

// Completes the map of animal IDs, which holds the animals of records 1..irec with their
// records, with the first record of each animal of the records after irec.
void maprecordsafter(const pedigreescan& scan, std::int64_t irec, typeidmap& recordof) {
  for (const pedrecordrun& run : scan.runs)
    for (std::int64_t i = std::max<std::int64_t>(irec + 1 - run.firstrecord, 0); i < run.count; ++i)
      if (idmapget(recordof, run.first[i].animal) == 0)
        idmapset(recordof, run.first[i].animal, static_cast<std::int32_t>(run.firstrecord + i));
}

// Follows the parents of record from, and theirs, through the records (recordof: an
// animal's first record) and returns, when record to is reached, the loop in descent order:
// the animal of to, the animals on the way back down, the animal of from (each a parent of
// the next; the last a parent of the first). Empty when to is not reached. Memory that
// cannot be had is the memory failure.
std::vector<std::int32_t> leadsback(const pedigreescan& scan, std::int32_t from, std::int32_t to,
                                    const typeidmap& recordof) {
  // One record on the way up: its number and which parent comes next (0 sire, 1 dam, 2 none).
  struct step {
    std::int32_t record;
    int next;
  };
  std::vector<std::uint64_t> reached;  // bit per record
  std::vector<step> walk;
  std::vector<std::int32_t> loop;
  try {
    reached.assign(static_cast<std::size_t>(scan.nrec) / 64 + 1, 0);
    auto mark = [&](std::int32_t k) { reached[static_cast<std::size_t>(k) / 64] |= std::uint64_t{1} << (k % 64); };
    auto marked = [&](std::int32_t k) { return (reached[static_cast<std::size_t>(k) / 64] >> (k % 64) & 1) != 0; };
    mark(from);
    walk.push_back({from, 0});
    while (!walk.empty()) {
      step& top = walk.back();
      if (top.next == 2) {
        walk.pop_back();
        continue;
      }
      const pedrecord& rec = recordat(scan, top.record);
      const std::int32_t p = top.next++ == 0 ? rec.sire : rec.dam;
      const std::int32_t k = p > 0 ? idmapget(recordof, p) : 0;
      if (k == 0 || marked(k)) continue;
      if (k == to) {
        loop.push_back(recordat(scan, to).animal);
        for (std::size_t m = walk.size(); m-- > 0;) loop.push_back(recordat(scan, walk[m].record).animal);
        return loop;
      }
      mark(k);
      walk.push_back({k, 0});
    }
  } catch (const std::bad_alloc&) {
    outofmemory("the search for an animal that is its own ancestor");
  }
  return loop;
}

}  // namespace

void parentnotearlier(const pedigreescan& scan, std::int64_t irec, const pedrecord& rec, int j, typeidmap& idtocode) {
  const std::int32_t p = j == 1 ? rec.sire : rec.dam;
  const std::string parent = std::string(parentname(j)) + " " + inttextshort(p);
  if (p == rec.animal) brokenpedigree(scan.name, irec, rec, parent + " is the animal itself");
  maprecordsafter(scan, irec, idtocode);
  const std::int32_t later = idmapget(idtocode, p);
  if (later == 0)
    brokenpedigree(scan.name, irec, rec,
                   parent + " has no record; give it a record of its own, with unknown parents, before its offspring");
  if (later <= irec) internalerror("a parent coded before its offspring was taken as one without an earlier record");
  const std::vector<std::int32_t> loop = leadsback(scan, later, static_cast<std::int32_t>(irec), idtocode);
  std::vector<namedrecord> named{{irec, rec}, {later, recordat(scan, later)}};
  const std::int32_t usual = findrecordlines(scan.name, named);
  const std::string what = parent + " has its record later, " + recordnamed(named[1].number, {named[1].line, named[1].line});
  if (loop.empty())
    brokenrecord(scan.name, named[0], usual,
                 what + "; parents must come before their offspring: sort the file as the README shows, or use "
                        "yostra mode");
  brokenrecord(scan.name, named[0], usual,
               what + ", and descends from animal " + inttextshort(rec.animal) +
                   ": an animal is its own ancestor, which no sorting of the file mends",
               loopline(loop.size(), [&](std::size_t k) { return loop[k]; }));
}

}  // namespace tvx
