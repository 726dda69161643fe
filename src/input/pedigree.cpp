// The pedigree file, read into memory once and parsed twice.
//
// Entry points: initialisebasepop (pass one: record count, base populations, largest
// animal ID; returns the file held in memory with what pass two needs) and
// readpedigreefile (pass two: takes that record and returns the table of individuals with
// its parent codes and original IDs, the base populations and the map of animal IDs).
//
// A record is the first three integers that one free-format read takes: animal, sire, dam.
// Only the end of the file ends a pass, and only before the first value of a record: a
// value that is no 32-bit integer (a header line, an alphanumeric ID, an empty value
// between two commas) and a last record cut short by the end of the file are input/output
// failures that name the record. Both passes parse the same copy of the file, so the
// second meets exactly the records of the first.
//
// Default mode: a negative parent code -g is an unknown parent of the base population with
// file code g; base populations are numbered by first appearance (sire before dam); the
// animal of record r gets internal code r, and a positive parent must be the animal of an
// earlier record. Yostra mode: the animals are exactly 1..nrec; a parent ID above nrec is
// base population ID - nrec; internal codes follow the first appearance of an ID as
// animal, sire or dam. In both modes an unknown parent of base population k gets the
// parent code nrec + k. A pedigree that breaks these rules stops the run with a message
// that names the record.
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

// One pedigree record: the animal's ID and the codes of its parents as the file gives them.
struct pedrecord {
  std::int32_t animal = 0;
  std::int32_t sire = 0;
  std::int32_t dam = 0;
};

// Group codes up to this size are marked in an array, larger ones in a hash set.
constexpr std::int32_t densegroupcodes = 1 << 24;

// The group codes met in the first pass of default mode.
struct groupmarks {
  std::vector<std::uint8_t> dense;         // entry g: 1 once code -g was met (g <= densegroupcodes)
  std::unordered_set<std::int32_t> sparse; // codes g above densegroupcodes that were met
  std::int64_t count = 0;                  // distinct codes met
  std::int32_t size = 100;                 // largest g met, at least 100
};

// Reads record irec into rec; false when the file ends before the record's first value.
// A value that is no 32-bit integer, or a file that ends inside the record, ends the run
// as an input/output failure naming the record.
bool readpedrecord(inreader& r, std::int64_t irec, pedrecord& rec) {
  std::int32_t v[3];
  for (int k = 0; k < 3; ++k) {
    std::string_view text;
    if (!nextvalue(r, text)) {
      if (k == 0) return false;
      infail(r, "the file ends inside record " + inttextshort(irec) + ", after " + inttextshort(k) +
                    " of its 3 values");
    }
    if (readinteger(text, v[k]) != numread::value)
      infail(r, "record " + inttextshort(irec) + " holds the unreadable value '" + quotedvalue(text) + "'");
  }
  endrecord(r);
  rec = {v[0], v[1], v[2]};
  return true;
}

// "sire" for j = 1, "dam" for j = 2.
const char* parentname(int j) { return j == 1 ? "sire" : "dam"; }

// Writes the broken-pedigree message for record irec of the file r reads and stops the run.
[[noreturn]] void brokenpedigree(const inreader& r, std::int64_t irec, const pedrecord& rec,
                                 const std::string& what) {
  io::writefree(io::unit_screen,
                {"ERROR in pedigree file " + r.name + ", record " + inttextshort(irec) +
                 " (animal " + inttextshort(rec.animal) + ", sire " + inttextshort(rec.sire) +
                 ", dam " + inttextshort(rec.dam) + "): " + what});
  stoprun();
}

// Stops the run: the animal of record irec is the animal of the earlier record earlier too.
[[noreturn]] void repeatedanimal(const inreader& r, std::int64_t irec, const pedrecord& rec,
                                 std::int64_t earlier) {
  brokenpedigree(r, irec, rec,
                 "animal " + inttextshort(rec.animal) + " has an earlier record, record " + inttextshort(earlier));
}

// The checks a record must pass whatever came before it: the animal ID is positive; in
// default mode a parent code is not 0 and can be negated; in yostra mode a parent ID is
// positive. Stops the run on a record that fails.
void checkrecord(const inreader& r, std::int64_t irec, const pedrecord& rec, bool yostra) {
  if (rec.animal < 1) brokenpedigree(r, irec, rec, "animal ID " + inttextshort(rec.animal) + " is below 1");
  for (int j = 1; j <= 2; ++j) {
    const std::int32_t p = j == 1 ? rec.sire : rec.dam;
    if (p > 0 || (!yostra && p < 0 && p != std::numeric_limits<std::int32_t>::min())) continue;
    const std::string parent = std::string(parentname(j)) + " " + inttextshort(p);
    if (yostra) brokenpedigree(r, irec, rec, parent + " is below 1");
    if (p == 0) brokenpedigree(r, irec, rec, parent + " is neither an animal nor a base population");
    brokenpedigree(r, irec, rec, parent + " is out of range for a base population code");
  }
}

// Marks group code g (1..2^31-1) in the marks of the first pass.
void markgroup(groupmarks& marks, std::int32_t g) {
  if (g > marks.size) marks.size = g;
  if (g <= densegroupcodes) {
    if (static_cast<std::size_t>(g) >= marks.dense.size()) marks.dense.resize(static_cast<std::size_t>(g) + 1, 0);
    if (marks.dense[static_cast<std::size_t>(g)] == 0) {
      marks.dense[static_cast<std::size_t>(g)] = 1;
      ++marks.count;
    }
  } else if (marks.sparse.insert(g).second) {
    ++marks.count;
  }
}

// Ends the run with the memory failure when the tables of npop base populations (maps and
// labels) cannot fit in this machine's memory, before anything is allocated for them.
void checkpopmemory(std::int64_t npop) {
  const std::int64_t perpop = 2 * sizeof(std::int32_t) + sizeof(std::string) + 32;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pagesize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pagesize <= 0) return;
  if ((npop + 1) > static_cast<std::int64_t>(pages) * pagesize / perpop)
    outofmemory("the tables of " + inttextshort(npop) + " base populations");
}

// Ends the run as an internal error: the second pass met what the first pass did not,
// although both parse the same copy of the file.
[[noreturn]] void passesdiffer(const std::string& what) {
  internalerror("the second pedigree pass differs from the first: " + what);
}

// The state of the second pass.
struct coding {
  const inreader& file;                 // the pedigree file, for the messages
  pedigreetables& tables;               // what the pass fills
  bool yostra = false;
  std::int32_t nrec = 0;                // number of pedigree records
  std::int32_t ncoded = 0;              // individuals coded so far
  std::int32_t npopmet = 0;             // default: base populations met so far
  table1<std::int32_t> animalrecord;    // yostra: per ID 1..nrec, the record that has it as animal, 0 if none yet
};

// Records the second pass parses before it codes them (see readpedigreefile).
constexpr std::size_t batchsize = 4096;

// Gives ID id the next internal code; returns it.
std::int32_t newcode(coding& st, std::int32_t id) {
  if (st.ncoded >= st.tables.individuals.n) passesdiffer("more individuals than pedigree records");
  ++st.ncoded;
  idmapset(st.tables.idtocode, id, st.ncoded);
  st.tables.individuals.orig[st.ncoded] = id;
  return st.ncoded;
}

// Codes record irec: its animal, its parents' codes and, for a base population met for the
// first time, its maps and label. Stops the run on a broken pedigree.
void coderecord(coding& st, std::int64_t irec, const pedrecord& rec) {
  checkrecord(st.file, irec, rec, st.yostra);
  const std::int32_t nrec = st.nrec;
  typebasepop& basepop = st.tables.basepop;
  typeidmap& idtocode = st.tables.idtocode;
  std::int32_t parentcode[2] = {0, 0};
  std::int32_t animalcode = 0;
  if (st.yostra) {
    const std::int32_t a = rec.animal;
    if (a > nrec) passesdiffer("animal " + inttextshort(a) + " above the number of records");
    const std::int32_t earlier = st.animalrecord[a];
    if (earlier != 0) repeatedanimal(st.file, irec, rec, earlier);
    st.animalrecord[a] = static_cast<std::int32_t>(irec);
    animalcode = idmapget(idtocode, a);
    if (animalcode == 0) animalcode = newcode(st, a);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p <= nrec) {
        // IDs above the largest animal ID have no record of their own.
        if (p > idtocode.maxkey)
          brokenpedigree(st.file, irec, rec, std::string(parentname(j)) + " " + inttextshort(p) + " has no record");
        std::int32_t code = idmapget(idtocode, p);
        if (code == 0) code = newcode(st, p);
        parentcode[j - 1] = code;
      } else {
        const std::int32_t k = p - nrec;
        if (k > basepop.maxid) passesdiffer("base population ID " + inttextshort(p) + " not met before");
        if (idmapget(basepop.idtocode, k) == 0) {
          idmapset(basepop.idtocode, k, p);
          basepop.fileid[k] = p;
        }
        parentcode[j - 1] = p;
      }
    }
  } else {
    if (rec.animal > idtocode.maxkey) passesdiffer("animal " + inttextshort(rec.animal) + " not met before");
    // The animal of record r has internal code r, so a code already held names the record.
    const std::int32_t earlier = idmapget(idtocode, rec.animal);
    if (earlier != 0) repeatedanimal(st.file, irec, rec, earlier);
    animalcode = newcode(st, rec.animal);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p > 0) {
        // The record's own animal has just been coded, but has no earlier record.
        const std::int32_t code = idmapget(idtocode, p);
        if (code == 0 || p == rec.animal)
          brokenpedigree(st.file, irec, rec, std::string(parentname(j)) + " " + inttextshort(p) + " has no earlier record");
        parentcode[j - 1] = code;
      } else {
        const std::int32_t g = -p;
        if (g > basepop.maxid) passesdiffer("group code " + inttextshort(p) + " not met before");
        std::int32_t code = idmapget(basepop.idtocode, g);
        if (code == 0) {
          if (st.npopmet >= basepop.npop) passesdiffer("more base populations");
          ++st.npopmet;
          code = nrec + st.npopmet;
          idmapset(basepop.idtocode, g, code);
          basepop.fileid[st.npopmet] = p;
          basepop.label[st.npopmet] = codedlabel(p);
        }
        parentcode[j - 1] = code;
      }
    }
  }
  st.tables.individuals.sire[animalcode] = parentcode[0];
  st.tables.individuals.dam[animalcode] = parentcode[1];
}

}  // namespace

pedigreescan initialisebasepop(std::string_view filename, bool yostra) {
  pedigreescan scan;
  scan.yostra = yostra;
  inreader& file = scan.file;
  inreadwhole(file, "pedigree file", filename);

  std::int64_t nrec = 0;
  std::int32_t maxanimalid = 0;
  std::int32_t largest = 0;           // yostra: largest of all values
  pedrecord maxrecord;                // yostra: the record that first holds the largest animal ID
  std::int64_t imaxrecord = 0;
  groupmarks marks;                   // default: group codes met
  marks.dense.assign(101, 0);

  pedrecord rec;
  while (readpedrecord(file, nrec + 1, rec)) {
    ++nrec;
    checkrecord(file, nrec, rec, yostra);
    if (yostra) {
      largest = std::max({largest, rec.animal, rec.sire, rec.dam});
    } else {
      if (rec.sire < 0) markgroup(marks, -rec.sire);
      if (rec.dam < 0) markgroup(marks, -rec.dam);
    }
    if (rec.animal > maxanimalid) {
      maxanimalid = rec.animal;
      maxrecord = rec;
      imaxrecord = nrec;
    }
  }
  if (yostra && maxanimalid > nrec)
    brokenpedigree(file, imaxrecord, maxrecord,
                   "animal " + inttextshort(maxanimalid) + " is above the number of records " + inttextshort(nrec));

  const std::int64_t npop = yostra ? std::int64_t{largest} - maxanimalid : marks.count;
  const std::int32_t maxid = yostra ? static_cast<std::int32_t>(npop) : marks.size;
  if (nrec + npop > std::numeric_limits<std::int32_t>::max())
    infail(file, "too many records and base populations for 32-bit codes");
  marks = groupmarks{};

  inrewind(file);
  scan.nrec = static_cast<std::int32_t>(nrec);
  scan.maxanimalid = maxanimalid;

  io::writefree(io::unit_screen, {" InitialiseBasePop: number of base populations ", npop});
  io::writefree(io::unit_screen, {" InitialiseBasePop: number of pedigree records ", nrec});

  checkpopmemory(npop);
  scan.npop = static_cast<std::int32_t>(npop);
  scan.maxpopid = maxid;
  return scan;
}

pedigreetables readpedigreefile(pedigreescan scan, std::int32_t nefftr) {
  if (!scan.file.whole) internalerror("second pedigree pass without the first");
  pedigreetables tables;
  // The tables of the base populations are made here, not in the first pass, so that the
  // caller can refuse a count it cannot go on with before they take any memory.
  typebasepop& basepop = tables.basepop;
  basepop.npop = scan.npop;
  basepop.maxid = scan.maxpopid;
  const std::int64_t npop = scan.npop;
  // In yostra mode a stray large ID makes many base populations that no record names.
  const std::int64_t named = scan.yostra ? std::min<std::int64_t>(npop, 2 * std::int64_t{scan.nrec}) : npop;
  idmapinit(basepop.idtocode, basepop.maxid, named);
  try {
    allocate1(basepop.fileid, npop, 0);
    allocate1(basepop.label, npop, std::string(basepoplabelwidth, ' '));
  } catch (const std::bad_alloc&) {
    outofmemory("the tables of " + inttextshort(npop) + " base populations");
  }
  idmapinit(tables.idtocode, scan.maxanimalid, scan.nrec);
  tables.individuals = newindividuals(scan.nrec, nefftr, tables.basepop.npop);
  coding st{scan.file, tables, scan.yostra, scan.nrec, 0, 0, {}};
  if (st.yostra) {
    try {
      allocate1(st.animalrecord, st.nrec, 0);
    } catch (const std::bad_alloc&) {
      outofmemory("the pedigree records");
    }
  }

  // Records are parsed a batch at a time and then coded, so that the look-ups of one batch
  // overlap in memory instead of each waiting behind the parsing of its record. A batch
  // that is not full is the last one.
  std::vector<pedrecord> batch;
  batch.reserve(batchsize);
  std::int64_t irec = 0;
  for (;;) {
    batch.clear();
    pedrecord rec;
    while (batch.size() < batchsize &&
           readpedrecord(scan.file, irec + static_cast<std::int64_t>(batch.size()) + 1, rec))
      batch.push_back(rec);
    for (const pedrecord& r : batch) coderecord(st, ++irec, r);
    if (batch.size() < batchsize) break;
  }
  // Every record has its individual: nothing of the pedigree is left out of the run.
  if (irec != st.nrec || st.ncoded != st.nrec)
    passesdiffer(inttextshort(irec) + " records and " + inttextshort(st.ncoded) + " individuals instead of " +
                 inttextshort(st.nrec));
  inclose(scan.file);
  return tables;
}

}  // namespace tvx
