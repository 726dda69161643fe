// The pedigree file, step one: read once and checked record by record.
//
// Entry points: initialisebasepop here (step one: reads the records, checks each on its own,
// finds the record count, the base populations and the largest animal ID; returns the
// records with what step two needs) and readpedigreefile in pedigreecoding.cpp (step two:
// takes that record and returns the table of individuals with its parent codes and original
// IDs, the base populations and the map of animal IDs).
//
// A record is the first three integers that one free-format read takes: animal, sire, dam.
// Only the end of the file ends the reading, and only before the first value of a record: a
// value that is no 32-bit integer (a header line, an alphanumeric ID, a value with a slash
// such as 2/9, an empty value between two commas; an integer outside 32 bits is named as out
// of range), a record whose line lacks a value and whose dam stands on a later line that
// holds more values (the next animal's record), and a last record cut short by the end of the
// file are input/output failures that name the record and its lines (with what to do where
// the value shows it: a header row, semicolons, NUL bytes); so is a file without any record
// (empty, or blank lines alone). A record wrapped over lines that ends at a line's end is
// read. The shapes of the records (the values of their lines, the records wrapped) are
// returned for the run's warnings. The file is parsed once, in chunks on several threads
// (chunkedread.h); the records are kept in memory for step two.
//
// Default mode: a negative parent code -g is an unknown parent of the base population with
// file code g; base populations are numbered by first appearance (sire before dam); the
// animal of record r gets internal code r, and a positive parent must be the animal of an
// earlier record. Yostra mode: the animals are exactly 1..nrec; a parent ID above nrec is
// base population ID - nrec; internal codes follow the first appearance of an ID as
// animal, sire or dam. In both modes an unknown parent of base population k gets the
// parent code nrec + k. A pedigree that breaks these rules stops the run with a message
// that names the record; of several faults, the first in file order.
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/chunkedread.h"
#include "input/idrange.h"
#include "input/input.h"
#include "input/pedigreefaults.h"

namespace tvx {

namespace {

// A set of group codes (1..2^31-1), by open addressing.
struct groupset {
  std::vector<std::int32_t> slots;  // a code, or 0 for an empty slot; a power of two of them
  std::size_t count = 0;            // codes held
};

// Slot of g in a table of mask + 1 slots, to start the search at.
std::size_t groupslot(std::int32_t g, std::size_t mask) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(g) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// Adds g to the set; true when it was not in it yet.
bool groupadd(groupset& set, std::int32_t g) {
  if (2 * (set.count + 1) > set.slots.size()) {
    std::vector<std::int32_t> old;
    old.swap(set.slots);
    set.slots.assign(std::max<std::size_t>(64, 2 * old.size()), 0);
    const std::size_t mask = set.slots.size() - 1;
    for (std::int32_t held : old)
      if (held != 0) {
        std::size_t s = groupslot(held, mask);
        while (set.slots[s] != 0) s = (s + 1) & mask;
        set.slots[s] = held;
      }
  }
  const std::size_t mask = set.slots.size() - 1;
  std::size_t s = groupslot(g, mask);
  while (set.slots[s] != 0) {
    if (set.slots[s] == g) return false;
    s = (s + 1) & mask;
  }
  set.slots[s] = g;
  ++set.count;
  return true;
}

// Records parsed on one thread: blocks that never move, so that the runs handed out stay
// where they are. Each block is filled from its start; only the records written are touched.
struct recordarena {
  std::vector<std::unique_ptr<pedrecord[]>> blocks;
  pedrecord* next = nullptr;  // the first free record of the last block
  std::size_t room = 0;       // free records in the last block
  std::size_t lastsize = 0;   // records the last block holds
};

// Records per block of an arena: the first block holds 4096, each further one twice the last
// up to 2^18 (3 MB), or what is asked for when that is more. Larger blocks, once freed,
// would raise the size below which the allocator keeps freed memory in the process, and the
// later steps would peak higher.
constexpr std::size_t firstarenablock = std::size_t{1} << 12;
constexpr std::size_t largestarenablock = std::size_t{1} << 18;

// Makes room for at least n more records after the arena's last record; a new block when
// the last one has less. Memory that cannot be had raises std::bad_alloc.
void arenaroom(recordarena& arena, std::size_t n) {
  if (arena.room >= n) return;
  const std::size_t last = arena.blocks.empty() ? firstarenablock / 2 : arena.lastsize;
  const std::size_t size = std::max(n, std::min(2 * last, largestarenablock));
  arena.lastsize = size;
  arena.blocks.emplace_back(new pedrecord[size]);
  arena.next = arena.blocks.back().get();
  arena.room = size;
}

// The most records that bytes bytes of text hold: one that ends there after values that
// stood before, then one per line, each of at least three values and two separators.
std::size_t recordsin(std::size_t bytes) { return bytes / 5 + 2; }

// A fault found while the records of a part of the file were read.
struct pedfault {
  enum class kind { none, unreadable, outofrange, ranon, broken };
  kind what = kind::none;
  std::int64_t record = 0;  // the record, counted from 1 within the part
  pedrecord rec{};          // broken: the record
  std::string text;         // broken: what is wrong
  valueshown value;         // unreadable, outofrange: the value
  std::int32_t place = 0;   // unreadable, outofrange: the value's place in the record (0 animal, 1 sire, 2 dam)
  std::int64_t firstline = 0;  // unreadable, outofrange, ranon: the line ends of the part before
                               // the record's first line
  std::int64_t lastline = 0;   // unreadable, outofrange: before the value's line; ranon: before
                               // the last line of its values before that of its dam
  std::int32_t before = 0;  // ranon: its values on the lines before that of its dam
};

// Ends the run: record irec holds on lines at place (0 animal, 1 sire, 2 dam) an integer
// outside 32 bits, shown as quotedvalue gives it; the message names the range of that place.
[[noreturn]] void placeoutofrange(const inreader& r, std::int64_t irec, recordlines lines, std::int32_t place,
                                  const std::string& shown, bool yostra) {
  const std::string what = place == 0 ? "animal ID" : std::string(parentname(place)) + " code";
  valueoutofrange(r, irec, lines, what, shown, place == 0 || yostra ? idrange : grouprange);
}

// True when p can be a parent code: an ID; in default mode also a negated group code.
bool parentcodeok(std::int32_t p, bool yostra) {
  return p > 0 || (!yostra && p < 0 && p != std::numeric_limits<std::int32_t>::min());
}

// The checks a record must pass whatever came before it: the animal ID is positive; in
// default mode a parent code is not 0 and can be negated; in yostra mode a parent ID is
// positive. Returns what is wrong with rec, with what to write instead of a parent 0 (or in
// yostra mode below 1), or an empty text.
std::string recordfault(const pedrecord& rec, bool yostra) {
  if (rec.animal < 1) return "animal ID " + inttextshort(rec.animal) + " is below 1";
  for (int j = 1; j <= 2; ++j) {
    const std::int32_t p = j == 1 ? rec.sire : rec.dam;
    if (parentcodeok(p, yostra)) continue;
    const std::string parent = std::string(parentname(j)) + " " + inttextshort(p);
    const std::string known = " and a known one as the ID of its own record";
    if (yostra)
      return parent + " is below 1: in yostra mode write an unknown parent as the ID of its base population, above "
                      "the largest animal ID," + known;
    if (p == 0)
      return parent + " is neither an animal nor a base population: write an unknown parent as the negative code of "
                      "its base population (-1, -2, ...)" + known;
    return parent + " is out of range for a base population code";
  }
  return {};
}

// Takes the values and records of a part of the pedigree file (freeformat.h): checks each
// record on its own, stores it in an arena and keeps what the first step counts.
struct pedsink {
  bool yostra = false;
  recordarena* arena = nullptr;      // where the records go
  // What the part gave.
  std::int64_t nrecords = 0;         // records ended in the part
  pedrecord* first = nullptr;        // where they lie: first[0, nrecords)
  groupset seen;                     // default mode: the group codes met
  std::vector<std::int32_t> groups;  // default mode: those codes in order of first appearance
  std::int32_t maxanimal = 0;        // the largest animal ID
  std::int64_t maxindex = 0;         // the first record that holds it, within the part
  pedrecord maxrecord{};             // that record
  std::int32_t largest = 0;          // yostra mode: the largest of all values
  pedfault fault;                    // the fault the part stopped at
  // The record under way.
  std::int32_t values[3] = {0, 0, 0};

  const char* value(std::int32_t k, const char* p, const char* end, const freestate& at) {
    numread got;
    const char* stop = readintegerat(p, end, values[k], got);
    if (got == numread::value) return stop;
    const std::string_view text(p, static_cast<std::size_t>(stop - p));
    fault = {outsideint32(text) ? pedfault::kind::outofrange : pedfault::kind::unreadable,
             nrecords + 1, {}, {}, showvalue(text), k, firstlineof(at), at.lines};
    return nullptr;
  }

  bool emptyvalue(std::int32_t k, const freestate& at) {
    fault = {pedfault::kind::unreadable, nrecords + 1, {}, {}, showvalue({}), k, firstlineof(at), at.lines};
    return false;
  }

  bool runon(std::int64_t firstline, std::int64_t lastline, std::int32_t before) {
    fault = {pedfault::kind::ranon, nrecords + 1, {}, {}, {}, 0, firstline, lastline, before};
    return false;
  }

  bool endrecord() {
    const pedrecord rec{values[0], values[1], values[2]};
    ++nrecords;
    if (rec.animal < 1 || !parentcodeok(rec.sire, yostra) || !parentcodeok(rec.dam, yostra)) {
      fault = {pedfault::kind::broken, nrecords, rec, recordfault(rec, yostra), {}};
      return false;
    }
    if (arena->room == 0) internalerror("more pedigree records than a part of the file can hold");
    *arena->next++ = rec;
    --arena->room;
    if (yostra) {
      largest = std::max({largest, rec.animal, rec.sire, rec.dam});
    } else {
      if (rec.sire < 0 && groupadd(seen, -rec.sire)) groups.push_back(-rec.sire);
      if (rec.dam < 0 && groupadd(seen, -rec.dam)) groups.push_back(-rec.dam);
    }
    if (rec.animal > maxanimal) {
      maxanimal = rec.animal;
      maxindex = nrecords;
      maxrecord = rec;
    }
    return true;
  }

  void finish() {}
};

// Readies sink to store up to the records of bytes bytes in arena, with no results.
void startpart(pedsink& sink, recordarena& arena, std::size_t bytes, bool yostra) {
  const std::size_t most = recordsin(bytes);
  arenaroom(arena, most);
  sink.yostra = yostra;
  sink.arena = &arena;
  sink.nrecords = 0;
  sink.first = arena.next;
  sink.seen.count = 0;
  std::fill(sink.seen.slots.begin(), sink.seen.slots.end(), 0);
  sink.groups.clear();
  sink.maxanimal = 0;
  sink.maxindex = 0;
  sink.maxrecord = {};
  sink.largest = 0;
  sink.fault = {};
}

// The first step's walk over the file in file order (see readchunked): gathers the parts'
// records and counts, and raises the first fault.
struct pedwalk {
  using sink = pedsink;
  std::int32_t nvalues = 3;
  pedsink carry;
  const inreader& file;
  bool yostra = false;
  std::vector<recordarena> arenas;   // one per thread, and the last for the carry
  // What the file gave so far.
  std::int64_t nrec = 0;
  std::vector<pedrecordrun> runs;
  groupset seen;
  std::vector<std::int32_t> groups;  // default mode: group codes in order of first appearance
  std::int32_t maxanimal = 0;        // largest animal ID
  std::int64_t imaxrecord = 0;       // the first record that holds it
  pedrecord maxrecord{};
  std::int32_t largest = 0;          // yostra mode: largest of all values

  pedwalk(const inreader& r, bool mode, int nthreads) : file(r), yostra(mode), arenas(nthreads + 1) {}

  void startbody(pedsink& s, int worker, std::size_t bytes) {
    startpart(s, arenas[worker], bytes, yostra);
  }

  void startcarry(std::size_t bytes) {
    startpart(carry, arenas.back(), bytes, yostra);
  }

  void absorb(pedsink& s, std::int64_t lines) {
    const recordlines at{lines + s.fault.firstline + 1, lines + s.fault.lastline + 1};
    if (s.fault.what == pedfault::kind::unreadable)
      unreadablevalue(file, nrec + s.fault.record, at, s.fault.value, {}, s.fault.place == 0);
    if (s.fault.what == pedfault::kind::outofrange)
      placeoutofrange(file, nrec + s.fault.record, at, s.fault.place, s.fault.value.quoted, yostra);
    if (s.fault.what == pedfault::kind::ranon) recordranon(file, nrec + s.fault.record, at, s.fault.before, nvalues);
    if (s.fault.what == pedfault::kind::broken)
      brokenpedigree(file.name, nrec + s.fault.record, s.fault.rec, s.fault.text);
    if (s.nrecords == 0) return;
    if (!runs.empty() && runs.back().first + runs.back().count == s.first)
      runs.back().count += s.nrecords;
    else
      runs.push_back({s.first, s.nrecords, nrec + 1});
    if (s.maxanimal > maxanimal) {
      maxanimal = s.maxanimal;
      imaxrecord = nrec + s.maxindex;
      maxrecord = s.maxrecord;
    }
    largest = std::max(largest, s.largest);
    for (std::int32_t g : s.groups)
      if (groupadd(seen, g)) groups.push_back(g);
    nrec += s.nrecords;
  }

  void carryon(const pedsink& body, std::int64_t) { std::copy(std::begin(body.values), std::end(body.values), carry.values); }
};

// False when the tables of npop base populations (maps and labels) cannot fit in this
// machine's memory; asked before anything is allocated for them.
bool popmemoryfits(std::int64_t npop) {
  const std::int64_t perpop = 2 * sizeof(std::int32_t) + sizeof(std::string) + 32;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pagesize = sysconf(_SC_PAGE_SIZE);
  return pages <= 0 || pagesize <= 0 || npop + 1 <= static_cast<std::int64_t>(pages) * pagesize / perpop;
}

}  // namespace

pedigreescan initialisebasepop(std::string_view filename, bool yostra, workteam& team, const chunking& sizes) {
  pedigreescan scan;
  scan.yostra = yostra;
  inreader file;
  inopen(file, "pedigree file", filename);
  skipbyteordermark(file);
  scan.name = file.name;

  pedwalk walk(file, yostra, team.size);
  scan.shapes = {filetitle(file), walk.nvalues, {}};
  readchunked(file, team, sizes, walk, scan.shapes);
  inclose(file);
  // The faults found from here on come after the file's warnings (which the run otherwise
  // writes after this step): a line they name may explain the fault.
  const std::int64_t nrec = walk.nrec;
  // A run without individuals has nothing to diagnose: its reports would be empty and its
  // counts the bounds of empty sets.
  if (nrec == 0) infail(file, "it holds no record");
  const std::int32_t maxanimalid = walk.maxanimal;
  if (yostra && maxanimalid > nrec) {
    warnshapes(scan.shapes);
    brokenpedigree(scan.name, walk.imaxrecord, walk.maxrecord,
                   "animal " + inttextshort(maxanimalid) + " is above the number of records " + inttextshort(nrec));
  }

  std::int32_t largestgroup = 100;
  for (std::int32_t g : walk.groups) largestgroup = std::max(largestgroup, g);
  const std::int64_t npop = yostra ? std::int64_t{walk.largest} - maxanimalid : static_cast<std::int64_t>(walk.groups.size());
  const std::int32_t maxid = yostra ? static_cast<std::int32_t>(npop) : largestgroup;
  if (nrec + npop > std::numeric_limits<std::int32_t>::max()) {
    warnshapes(scan.shapes);
    infail(file, "too many records and base populations for 32-bit codes");
  }

  scan.nrec = static_cast<std::int32_t>(nrec);
  scan.maxanimalid = maxanimalid;
  scan.groups = std::move(walk.groups);
  scan.runs = std::move(walk.runs);
  for (recordarena& arena : walk.arenas)
    for (std::unique_ptr<pedrecord[]>& block : arena.blocks) scan.storage.push_back(std::move(block));

  io::writefree(io::unit_screen, {" InitialiseBasePop: number of base populations ", npop});
  io::writefree(io::unit_screen, {" InitialiseBasePop: number of pedigree records ", nrec});

  if (!popmemoryfits(npop)) {
    warnshapes(scan.shapes);
    outofmemory("the tables of " + inttextshort(npop) + " base populations");
  }
  scan.npop = static_cast<std::int32_t>(npop);
  scan.maxpopid = maxid;
  return scan;
}

}  // namespace tvx
