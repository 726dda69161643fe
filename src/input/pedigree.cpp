// The pedigree file, read once and coded.
//
// Entry points: initialisebasepop (step one: reads the records, checks each on its own,
// finds the record count, the base populations and the largest animal ID; returns the
// records with what step two needs) and readpedigreefile (step two: takes that record and
// returns the table of individuals with its parent codes and original IDs, the base
// populations and the map of animal IDs).
//
// A record is the first three integers that one free-format read takes: animal, sire, dam.
// Only the end of the file ends the reading, and only before the first value of a record: a
// value that is no 32-bit integer (a header line, an alphanumeric ID, an empty value
// between two commas) and a last record cut short by the end of the file are input/output
// failures that name the record. The file is parsed once, in chunks on several threads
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

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/chunkedread.h"
#include "input/input.h"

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
  enum class kind { none, unreadable, broken };
  kind what = kind::none;
  std::int64_t record = 0;  // the record, counted from 1 within the part
  pedrecord rec{};          // broken: the record
  std::string text;         // unreadable: the value as a message quotes it; broken: what is wrong
};

// True when p can be a parent code: an ID; in default mode also a negated group code.
bool parentcodeok(std::int32_t p, bool yostra) {
  return p > 0 || (!yostra && p < 0 && p != std::numeric_limits<std::int32_t>::min());
}

// "sire" for j = 1, "dam" for j = 2.
const char* parentname(int j) { return j == 1 ? "sire" : "dam"; }

// The checks a record must pass whatever came before it: the animal ID is positive; in
// default mode a parent code is not 0 and can be negated; in yostra mode a parent ID is
// positive. Returns what is wrong with rec, or an empty text.
std::string recordfault(const pedrecord& rec, bool yostra) {
  if (rec.animal < 1) return "animal ID " + inttextshort(rec.animal) + " is below 1";
  for (int j = 1; j <= 2; ++j) {
    const std::int32_t p = j == 1 ? rec.sire : rec.dam;
    if (parentcodeok(p, yostra)) continue;
    const std::string parent = std::string(parentname(j)) + " " + inttextshort(p);
    if (yostra) return parent + " is below 1";
    if (p == 0) return parent + " is neither an animal nor a base population";
    return parent + " is out of range for a base population code";
  }
  return {};
}

// Takes the values and records of a part of the pedigree file (freeformat.h): checks each
// record on its own, stores it in an arena and keeps what the first step counts.
struct pedsink {
  bool yostra = false;
  recordarena* arena = nullptr;      // where the records go
  std::size_t room = 0;              // records the part may still store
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

  const char* value(std::int32_t k, const char* p, const char* end) {
    numread got;
    const char* stop = readintegerat(p, end, values[k], got);
    if (got == numread::value) return stop;
    fault = {pedfault::kind::unreadable, nrecords + 1, {}, quotedvalue(std::string_view(p, static_cast<std::size_t>(stop - p)))};
    return nullptr;
  }

  bool emptyvalue(std::int32_t) {
    fault = {pedfault::kind::unreadable, nrecords + 1, {}, quotedvalue(std::string_view())};
    return false;
  }

  bool endrecord() {
    const pedrecord rec{values[0], values[1], values[2]};
    ++nrecords;
    if (rec.animal < 1 || !parentcodeok(rec.sire, yostra) || !parentcodeok(rec.dam, yostra)) {
      fault = {pedfault::kind::broken, nrecords, rec, recordfault(rec, yostra)};
      return false;
    }
    if (room == 0) internalerror("more pedigree records than a part of the file can hold");
    --room;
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
  sink.room = most;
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

  void absorb(pedsink& s) {
    if (s.fault.what == pedfault::kind::unreadable)
      infail(file, "record " + inttextshort(nrec + s.fault.record) + " holds the unreadable value '" + s.fault.text + "'");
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

  void carryon(const pedsink& body) { std::copy(std::begin(body.values), std::end(body.values), carry.values); }

  void atend(const freestate& st) {
    if (st.taken > 0)
      infail(file, "the file ends inside record " + inttextshort(nrec + 1) + ", after " + inttextshort(st.taken) +
                       " of its 3 values");
  }
};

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

// Ends the run as an internal error: the second step met what the first step did not,
// although both look at the same records.
[[noreturn]] void stepsdiffer(const std::string& what) {
  internalerror("the second pedigree step differs from the first: " + what);
}

// The state of the coding of the records in file order.
struct coding {
  const std::string& name;              // the pedigree file's name, for the messages
  pedigreetables& tables;               // what the coding fills
  bool yostra = false;
  std::int32_t nrec = 0;                // number of pedigree records
  std::int32_t ncoded = 0;              // individuals coded so far
  table1<std::int32_t> animalrecord;    // yostra: per ID 1..nrec, the record that has it as animal, 0 if none yet
};

// Gives ID id the next internal code; returns it.
std::int32_t newcode(coding& st, std::int32_t id) {
  if (st.ncoded >= st.tables.individuals.n) stepsdiffer("more individuals than pedigree records");
  ++st.ncoded;
  idmapset(st.tables.idtocode, id, st.ncoded);
  st.tables.individuals.orig[st.ncoded] = id;
  return st.ncoded;
}

// Codes record irec: its animal, its parents' codes and, in yostra mode, the maps of a base
// population met for the first time (in default mode they are set before). Stops the run on
// a broken pedigree.
void coderecord(coding& st, std::int64_t irec, const pedrecord& rec) {
  const std::int32_t nrec = st.nrec;
  typebasepop& basepop = st.tables.basepop;
  typeidmap& idtocode = st.tables.idtocode;
  std::int32_t parentcode[2] = {0, 0};
  std::int32_t animalcode = 0;
  if (st.yostra) {
    const std::int32_t a = rec.animal;
    if (a > nrec) stepsdiffer("animal " + inttextshort(a) + " above the number of records");
    const std::int32_t earlier = st.animalrecord[a];
    if (earlier != 0) repeatedanimal(st.name, irec, rec, earlier);
    st.animalrecord[a] = static_cast<std::int32_t>(irec);
    animalcode = idmapget(idtocode, a);
    if (animalcode == 0) animalcode = newcode(st, a);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p <= nrec) {
        // IDs above the largest animal ID have no record of their own.
        if (p > idtocode.maxkey)
          brokenpedigree(st.name, irec, rec, std::string(parentname(j)) + " " + inttextshort(p) + " has no record");
        std::int32_t code = idmapget(idtocode, p);
        if (code == 0) code = newcode(st, p);
        parentcode[j - 1] = code;
      } else {
        const std::int32_t k = p - nrec;
        if (k > basepop.maxid) stepsdiffer("base population ID " + inttextshort(p) + " not met before");
        if (idmapget(basepop.idtocode, k) == 0) {
          idmapset(basepop.idtocode, k, p);
          basepop.fileid[k] = p;
        }
        parentcode[j - 1] = p;
      }
    }
  } else {
    if (rec.animal > idtocode.maxkey) stepsdiffer("animal " + inttextshort(rec.animal) + " not met before");
    // The animal of record r has internal code r, so a code already held names the record.
    const std::int32_t earlier = idmapget(idtocode, rec.animal);
    if (earlier != 0) repeatedanimal(st.name, irec, rec, earlier);
    animalcode = newcode(st, rec.animal);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p > 0) {
        // The record's own animal has just been coded, but has no earlier record.
        const std::int32_t code = idmapget(idtocode, p);
        if (code == 0 || p == rec.animal)
          brokenpedigree(st.name, irec, rec, std::string(parentname(j)) + " " + inttextshort(p) + " has no earlier record");
        parentcode[j - 1] = code;
      } else {
        const std::int32_t code = idmapget(basepop.idtocode, -p);
        if (code == 0) stepsdiffer("group code " + inttextshort(p) + " not met before");
        parentcode[j - 1] = code;
      }
    }
  }
  st.tables.individuals.sire[animalcode] = parentcode[0];
  st.tables.individuals.dam[animalcode] = parentcode[1];
}

// Codes the records one after the other in file order and stops the run at the first broken
// one. The map of animal IDs must hold no code yet.
void codeinorder(const pedigreescan& scan, pedigreetables& tables) {
  coding st{scan.name, tables, scan.yostra, scan.nrec, 0, {}};
  if (st.yostra) {
    try {
      allocate1(st.animalrecord, st.nrec, 0);
    } catch (const std::bad_alloc&) {
      outofmemory("the pedigree records");
    }
  }
  std::int64_t irec = 0;
  for (const pedrecordrun& run : scan.runs)
    for (std::int64_t i = 0; i < run.count; ++i) coderecord(st, ++irec, run.first[i]);
  // Every record has its individual: nothing of the pedigree is left out of the run.
  if (irec != st.nrec || st.ncoded != st.nrec)
    stepsdiffer(inttextshort(irec) + " records and " + inttextshort(st.ncoded) + " individuals instead of " +
                inttextshort(st.nrec));
}

// Default mode with a dense map of animal IDs: codes the records on several threads. The
// animal of record r gets code r; a first round writes every animal's code, a second reads
// the parents' codes. In a pedigree without faults that is what the coding in file order
// gives; a fault (an animal of two records, a parent without an earlier record) shows as a
// code that is not the record's own or not below it. Returns false when some record has a
// fault, with the map and the table left half filled; the coding in file order then finds
// the first one.
bool codedefaultinparallel(const pedigreescan& scan, pedigreetables& tables) {
  constexpr std::int64_t lookahead = 16;
  std::int32_t* const code = tables.idtocode.values.data();
  const std::int64_t maxkey = tables.idtocode.maxkey;
  typeindividuals& individuals = tables.individuals;
  const typeidmap& groupcode = tables.basepop.idtocode;
  const std::int64_t nruns = static_cast<std::int64_t>(scan.runs.size());
  bool faulty = false;
#pragma omp parallel num_threads(scan.threads) reduction(|| : faulty) if (scan.threads > 1 && nruns > 1)
  {
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i) {
        const std::int32_t r = static_cast<std::int32_t>(run.firstrecord + i);
        const std::int32_t a = run.first[i].animal;
        std::atomic_ref<std::int32_t>(code[a]).store(r, std::memory_order_relaxed);
        individuals.orig[r] = a;
      }
    }
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i) {
        const std::int32_t r = static_cast<std::int32_t>(run.firstrecord + i);
        const pedrecord& rec = run.first[i];
        // The parents' codes are fetched some records ahead, so that their reads overlap.
        if (i + lookahead < run.count) {
          const pedrecord& ahead = run.first[i + lookahead];
          if (ahead.sire > 0 && ahead.sire <= maxkey) __builtin_prefetch(code + ahead.sire);
          if (ahead.dam > 0 && ahead.dam <= maxkey) __builtin_prefetch(code + ahead.dam);
        }
        if (std::atomic_ref<std::int32_t>(code[rec.animal]).load(std::memory_order_relaxed) != r) faulty = true;
        std::int32_t parentcode[2];
        for (int j2 = 0; j2 < 2; ++j2) {
          const std::int32_t p = j2 == 0 ? rec.sire : rec.dam;
          std::int32_t c = 0;
          if (p > 0) {
            if (p <= maxkey) c = std::atomic_ref<std::int32_t>(code[p]).load(std::memory_order_relaxed);
            if (c == 0 || c >= r) faulty = true;
          } else {
            c = idmapget(groupcode, -p);
            if (c == 0) faulty = true;
          }
          parentcode[j2] = c;
        }
        individuals.sire[r] = parentcode[0];
        individuals.dam[r] = parentcode[1];
      }
    }
  }
  return !faulty;
}

// Yostra mode on several threads, when the animals are exactly the IDs 1..nrec (no animal
// repeated): codes the records as the coding in file order does, where an ID's code is one
// more than the number of IDs that appear (as animal, sire or dam) before its first
// appearance. The rounds: each ID's first appearance, at a position 3 (r - 1) + j of
// record r (j: 0 animal, 1 sire, 2 dam), is its record's animal position lowered to the
// earliest parent position that names it; a bit per position marks the first appearances;
// an ID's code is the count of marks up to its own; then the parents' codes are read.
// Returns false, with nothing written, when the animals are not 1..nrec once each (the
// coding in file order then finds the first fault) or the positions do not fit 32 bits.
bool codeyostrainparallel(const pedigreescan& scan, pedigreetables& tables) {
  const std::int64_t nrec = scan.nrec;
  if (scan.maxanimalid != nrec || 3 * nrec >= (std::int64_t{1} << 32) || !tables.idtocode.dense) return false;
  const std::int64_t nruns = static_cast<std::int64_t>(scan.runs.size());
  std::unique_ptr<std::uint32_t[]> first;  // per ID 1..nrec, the position of its first appearance
  std::vector<std::uint64_t> marks;        // bit per position: the first appearance of some ID
  std::vector<std::int64_t> before;        // per word of marks, the marks in the words before it
  const std::size_t nwords = static_cast<std::size_t>((3 * nrec + 63) / 64);
  try {
    first.reset(new std::uint32_t[static_cast<std::size_t>(nrec) + 1]);
    marks.assign(nwords, 0);
    before.resize(nwords);
  } catch (const std::bad_alloc&) {
    outofmemory("the pedigree records");
  }
  auto position = [](std::int64_t record, int j) { return static_cast<std::uint32_t>(3 * (record - 1) + j); };
  bool repeated = false;
  std::vector<std::int64_t> threadmarks(static_cast<std::size_t>(scan.threads) + 1, 0);
#pragma omp parallel num_threads(scan.threads) reduction(|| : repeated)
  {
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i)
        std::atomic_ref<std::uint32_t>(first[run.first[i].animal]).store(position(run.firstrecord + i, 0), std::memory_order_relaxed);
    }
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i)
        if (std::atomic_ref<std::uint32_t>(first[run.first[i].animal]).load(std::memory_order_relaxed) !=
            position(run.firstrecord + i, 0))
          repeated = true;
    }
  }
  if (repeated) return false;

  typeindividuals& individuals = tables.individuals;
  std::int32_t* const code = tables.idtocode.values.data();
  typebasepop& basepop = tables.basepop;
  const bool densepops = basepop.idtocode.dense;
#pragma omp parallel num_threads(scan.threads)
  {
    // The earliest parent position of each ID lowers its first appearance.
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i)
        for (int k = 1; k <= 2; ++k) {
          const std::int32_t p = k == 1 ? run.first[i].sire : run.first[i].dam;
          if (p > nrec) continue;
          std::atomic_ref<std::uint32_t> at(first[p]);
          const std::uint32_t here = position(run.firstrecord + i, k);
          std::uint32_t held = at.load(std::memory_order_relaxed);
          while (here < held && !at.compare_exchange_weak(held, here, std::memory_order_relaxed)) {
          }
        }
    }
#pragma omp for schedule(static)
    for (std::int64_t id = 1; id <= nrec; ++id) {
      const std::uint32_t at = first[id];
      std::atomic_ref<std::uint64_t>(marks[at / 64]).fetch_or(std::uint64_t{1} << (at % 64), std::memory_order_relaxed);
    }
    // The marks before each word: per thread over its own words, then added up in thread order.
    const int t = omp_get_thread_num();
    std::int64_t count = 0;
#pragma omp for schedule(static)
    for (std::size_t w = 0; w < nwords; ++w) count += std::popcount(marks[w]);
    threadmarks[static_cast<std::size_t>(t) + 1] = count;
#pragma omp barrier
#pragma omp single
    for (std::size_t k = 1; k < threadmarks.size(); ++k) threadmarks[k] += threadmarks[k - 1];
    count = threadmarks[static_cast<std::size_t>(t)];
#pragma omp for schedule(static)
    for (std::size_t w = 0; w < nwords; ++w) {
      before[w] = count;
      count += std::popcount(marks[w]);
    }
    // An ID's code counts the first appearances up to its own.
#pragma omp for schedule(static)
    for (std::int64_t id = 1; id <= nrec; ++id) {
      const std::uint32_t at = first[id];
      const std::uint64_t below = marks[at / 64] & ((std::uint64_t{1} << (at % 64)) - 1);
      const std::int32_t c = static_cast<std::int32_t>(before[at / 64] + std::popcount(below) + 1);
      code[id] = c;
      individuals.orig[c] = static_cast<std::int32_t>(id);
    }
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t j = 0; j < nruns; ++j) {
      const pedrecordrun& run = scan.runs[static_cast<std::size_t>(j)];
      for (std::int64_t i = 0; i < run.count; ++i) {
        const pedrecord& rec = run.first[i];
        std::int32_t parentcode[2];
        for (int k = 0; k < 2; ++k) {
          const std::int32_t p = k == 0 ? rec.sire : rec.dam;
          parentcode[k] = p <= nrec ? code[p] : p;
          if (p > nrec && densepops) {
            std::atomic_ref<std::int32_t>(basepop.idtocode.values[static_cast<std::size_t>(p - nrec)]).store(p, std::memory_order_relaxed);
            std::atomic_ref<std::int32_t>(basepop.fileid[p - nrec]).store(p, std::memory_order_relaxed);
          }
        }
        individuals.sire[code[rec.animal]] = parentcode[0];
        individuals.dam[code[rec.animal]] = parentcode[1];
      }
    }
  }
  // A map of base populations by hashing takes its entries one at a time.
  if (!densepops)
    for (const pedrecordrun& run : scan.runs)
      for (std::int64_t i = 0; i < run.count; ++i)
        for (const std::int32_t p : {run.first[i].sire, run.first[i].dam})
          if (p > nrec && idmapget(basepop.idtocode, p - nrec) == 0) {
            idmapset(basepop.idtocode, p - nrec, p);
            basepop.fileid[p - nrec] = p;
          }
  return true;
}

}  // namespace

pedigreescan initialisebasepop(std::string_view filename, bool yostra, const chunking& sizes) {
  pedigreescan scan;
  scan.yostra = yostra;
  scan.threads = chunkthreads(sizes);
  inreader file;
  inopen(file, "pedigree file", filename);
  skipbyteordermark(file);
  scan.name = file.name;

  pedwalk walk(file, yostra, scan.threads);
  readchunked(file, sizes, walk);
  inclose(file);
  const std::int64_t nrec = walk.nrec;
  const std::int32_t maxanimalid = walk.maxanimal;
  if (yostra && maxanimalid > nrec)
    brokenpedigree(scan.name, walk.imaxrecord, walk.maxrecord,
                   "animal " + inttextshort(maxanimalid) + " is above the number of records " + inttextshort(nrec));

  std::int32_t largestgroup = 100;
  for (std::int32_t g : walk.groups) largestgroup = std::max(largestgroup, g);
  const std::int64_t npop = yostra ? std::int64_t{walk.largest} - maxanimalid : static_cast<std::int64_t>(walk.groups.size());
  const std::int32_t maxid = yostra ? static_cast<std::int32_t>(npop) : largestgroup;
  if (nrec + npop > std::numeric_limits<std::int32_t>::max())
    infail(file, "too many records and base populations for 32-bit codes");

  scan.nrec = static_cast<std::int32_t>(nrec);
  scan.maxanimalid = maxanimalid;
  scan.groups = std::move(walk.groups);
  scan.runs = std::move(walk.runs);
  for (recordarena& arena : walk.arenas)
    for (std::unique_ptr<pedrecord[]>& block : arena.blocks) scan.storage.push_back(std::move(block));

  io::writefree(io::unit_screen, {" InitialiseBasePop: number of base populations ", npop});
  io::writefree(io::unit_screen, {" InitialiseBasePop: number of pedigree records ", nrec});

  checkpopmemory(npop);
  scan.npop = static_cast<std::int32_t>(npop);
  scan.maxpopid = maxid;
  return scan;
}

pedigreetables readpedigreefile(pedigreescan scan, std::int32_t nefftr) {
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
  if (!scan.yostra) {
    // Base populations are numbered in the order their codes first appear.
    if (static_cast<std::int64_t>(scan.groups.size()) != basepop.npop) stepsdiffer("the number of base populations");
    for (std::int32_t k = 1; k <= basepop.npop; ++k) {
      const std::int32_t g = scan.groups[static_cast<std::size_t>(k - 1)];
      idmapset(basepop.idtocode, g, scan.nrec + k);
      basepop.fileid[k] = -g;
      basepop.label[k] = codedlabel(-g);
    }
  }
  if (!scan.yostra && tables.idtocode.dense && codedefaultinparallel(scan, tables)) return tables;
  if (scan.yostra && scan.threads > 1 && scan.runs.size() > 1 && codeyostrainparallel(scan, tables)) return tables;
  // The coding in file order: one thread in yostra mode, a sparse map of IDs, or a pedigree
  // with a fault.
  if (!scan.yostra && tables.idtocode.dense) idmapinit(tables.idtocode, scan.maxanimalid, scan.nrec);
  codeinorder(scan, tables);
  return tables;
}

}  // namespace tvx
