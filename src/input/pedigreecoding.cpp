// The pedigree file, step two: the records that step one read, coded (see pedigreeread.cpp
// for the rules of both modes and what each step does).
#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/prefetch.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "platform/workteam.h"
#include "input/input.h"
#include "input/pedigreefaults.h"

namespace tvx {

namespace {

// Ends the run as an internal error: the second step met what the first step did not,
// although both look at the same records.
[[noreturn]] void stepsdiffer(const std::string& what) {
  internalerror("the second pedigree step differs from the first: " + what);
}

// The state of the coding of the records in file order.
struct coding {
  const pedigreescan& scan;             // the records, and the file's name for the messages
  pedigreetables& tables;               // what the coding fills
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
  const std::int32_t nrec = st.scan.nrec;
  typebasepop& basepop = st.tables.basepop;
  typeidmap& idtocode = st.tables.idtocode;
  std::int32_t parentcode[2] = {0, 0};
  std::int32_t animalcode = 0;
  if (st.scan.yostra) {
    const std::int32_t a = rec.animal;
    if (a > nrec) stepsdiffer("animal " + inttextshort(a) + " above the number of records");
    const std::int32_t earlier = st.animalrecord[a];
    if (earlier != 0) repeatedanimal(st.scan, irec, rec, earlier);
    st.animalrecord[a] = static_cast<std::int32_t>(irec);
    animalcode = idmapget(idtocode, a);
    if (animalcode == 0) animalcode = newcode(st, a);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p <= nrec) {
        // IDs above the largest animal ID have no record of their own.
        if (p > idtocode.maxkey)
          brokenpedigree(st.scan.name, irec, rec, std::string(parentname(j)) + " " + inttextshort(p) + " has no record");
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
    if (earlier != 0) repeatedanimal(st.scan, irec, rec, earlier);
    animalcode = newcode(st, rec.animal);
    for (int j = 1; j <= 2; ++j) {
      const std::int32_t p = j == 1 ? rec.sire : rec.dam;
      if (p > 0) {
        // The record's own animal has just been coded, but has no earlier record.
        const std::int32_t code = idmapget(idtocode, p);
        if (code == 0 || p == rec.animal) parentnotearlier(st.scan, irec, rec, j, idtocode);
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
  coding st{scan, tables, 0, {}};
  if (st.scan.yostra) {
    try {
      allocate1(st.animalrecord, st.scan.nrec, 0);
    } catch (const std::bad_alloc&) {
      outofmemory("the pedigree records");
    }
  }
  std::int64_t irec = 0;
  for (const pedrecordrun& run : scan.runs)
    for (std::int64_t i = 0; i < run.count; ++i) coderecord(st, ++irec, run.first[i]);
  // Every record has its individual: nothing of the pedigree is left out of the run.
  if (irec != st.scan.nrec || st.ncoded != st.scan.nrec)
    stepsdiffer(inttextshort(irec) + " records and " + inttextshort(st.ncoded) + " individuals instead of " +
                inttextshort(st.scan.nrec));
}

// Default mode with a dense map of animal IDs: codes the records on several threads. The
// animal of record r gets code r; a first round writes every animal's code, a second reads
// the parents' codes. In a pedigree without faults that is what the coding in file order
// gives; a fault (an animal of two records, a parent without an earlier record) shows as a
// code that is not the record's own or not below it. Returns false when some record has a
// fault, with the map and the table left half filled; the coding in file order then finds
// the first one.
bool codedefaultinparallel(const pedigreescan& scan, pedigreetables& tables, workteam& team) {
  constexpr std::int64_t lookahead = 16;
  std::int32_t* const code = tables.idtocode.values.data();
  const std::int64_t maxkey = tables.idtocode.maxkey;
  typeindividuals& individuals = tables.individuals;
  const typeidmap& groupcode = tables.basepop.idtocode;
  const std::size_t nruns = scan.runs.size();
  std::atomic<bool> faulty{false};
  forpieces(team, team.size, nruns, 1, [&](std::size_t first, std::size_t end, int) {
    for (std::size_t j = first; j < end; ++j) {
      const pedrecordrun& run = scan.runs[j];
      for (std::int64_t i = 0; i < run.count; ++i) {
        const std::int32_t r = static_cast<std::int32_t>(run.firstrecord + i);
        const std::int32_t a = run.first[i].animal;
        std::atomic_ref<std::int32_t>(code[a]).store(r, std::memory_order_relaxed);
        individuals.orig[r] = a;
      }
    }
  });
  forpieces(team, team.size, nruns, 1, [&](std::size_t first, std::size_t end, int) {
    bool seenfault = false;
    for (std::size_t j = first; j < end; ++j) {
      const pedrecordrun& run = scan.runs[j];
      for (std::int64_t i = 0; i < run.count; ++i) {
        const std::int32_t r = static_cast<std::int32_t>(run.firstrecord + i);
        const pedrecord& rec = run.first[i];
        // The parents' codes are fetched some records ahead, so that their reads overlap.
        if (i + lookahead < run.count) {
          const pedrecord& ahead = run.first[i + lookahead];
          if (ahead.sire > 0 && ahead.sire <= maxkey) prefetch(code + ahead.sire);
          if (ahead.dam > 0 && ahead.dam <= maxkey) prefetch(code + ahead.dam);
        }
        if (std::atomic_ref<std::int32_t>(code[rec.animal]).load(std::memory_order_relaxed) != r) seenfault = true;
        std::int32_t parentcode[2];
        for (int k = 0; k < 2; ++k) {
          const std::int32_t p = k == 0 ? rec.sire : rec.dam;
          std::int32_t c = 0;
          if (p > 0) {
            if (p <= maxkey) c = std::atomic_ref<std::int32_t>(code[p]).load(std::memory_order_relaxed);
            if (c == 0 || c >= r) seenfault = true;
          } else {
            c = idmapget(groupcode, -p);
            if (c == 0) seenfault = true;
          }
          parentcode[k] = c;
        }
        individuals.sire[r] = parentcode[0];
        individuals.dam[r] = parentcode[1];
      }
    }
    if (seenfault) faulty.store(true, std::memory_order_relaxed);
  });
  return !faulty.load(std::memory_order_relaxed);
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
bool codeyostrainparallel(const pedigreescan& scan, pedigreetables& tables, workteam& team) {
  const std::int64_t nrec = scan.nrec;
  if (scan.maxanimalid != nrec || 3 * nrec >= (std::int64_t{1} << 32) || !tables.idtocode.dense) return false;
  const std::size_t nruns = scan.runs.size();
  std::unique_ptr<std::uint32_t[]> first;  // per ID 1..nrec, the position of its first appearance
  std::vector<std::uint64_t> marks;        // bit per position: the first appearance of some ID
  std::vector<std::int64_t> before;        // per word of marks, the marks in the words before it
  const std::size_t nwords = static_cast<std::size_t>((3 * nrec + 63) / 64);
  // Words of marks counted in one piece; the counts of the pieces are added up in order.
  constexpr std::size_t wordsperpiece = std::size_t{1} << 14;
  const std::size_t nwordpieces = (nwords + wordsperpiece - 1) / wordsperpiece;
  std::vector<std::int64_t> piecemarks;    // per piece of words, the marks before it
  try {
    first.reset(new std::uint32_t[static_cast<std::size_t>(nrec) + 1]);
    marks.assign(nwords, 0);
    before.resize(nwords);
    piecemarks.assign(nwordpieces + 1, 0);
  } catch (const std::bad_alloc&) {
    outofmemory("the pedigree records");
  }
  auto position = [](std::int64_t record, int j) { return static_cast<std::uint32_t>(3 * (record - 1) + j); };
  // A pass over the records, run by run, on every worker.
  auto eachrun = [&](auto&& perrun) {
    forpieces(team, team.size, nruns, 1, [&](std::size_t firstrun, std::size_t end, int) {
      for (std::size_t j = firstrun; j < end; ++j) perrun(scan.runs[j]);
    });
  };
  // A pass over items 0..count-1 in pieces, on every worker.
  constexpr std::size_t itemsperpiece = std::size_t{1} << 16;
  auto eachitem = [&](std::size_t count, auto&& peritem) {
    forpieces(team, team.size, count, itemsperpiece, [&](std::size_t b, std::size_t e, int) {
      for (std::size_t k = b; k < e; ++k) peritem(k);
    });
  };

  eachrun([&](const pedrecordrun& run) {
    for (std::int64_t i = 0; i < run.count; ++i)
      std::atomic_ref<std::uint32_t>(first[run.first[i].animal]).store(position(run.firstrecord + i, 0), std::memory_order_relaxed);
  });
  std::atomic<bool> repeated{false};
  eachrun([&](const pedrecordrun& run) {
    for (std::int64_t i = 0; i < run.count; ++i)
      if (std::atomic_ref<std::uint32_t>(first[run.first[i].animal]).load(std::memory_order_relaxed) !=
          position(run.firstrecord + i, 0))
        repeated.store(true, std::memory_order_relaxed);
  });
  if (repeated.load()) return false;

  typeindividuals& individuals = tables.individuals;
  std::int32_t* const code = tables.idtocode.values.data();
  typebasepop& basepop = tables.basepop;
  const bool densepops = basepop.idtocode.dense;
  // The earliest parent position of each ID lowers its first appearance.
  eachrun([&](const pedrecordrun& run) {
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
  });
  eachitem(static_cast<std::size_t>(nrec), [&](std::size_t k) {
    const std::uint32_t at = first[k + 1];
    std::atomic_ref<std::uint64_t>(marks[at / 64]).fetch_or(std::uint64_t{1} << (at % 64), std::memory_order_relaxed);
  });
  // The marks before each word: per piece of words, then added up in order.
  forpieces(team, team.size, nwords, wordsperpiece, [&](std::size_t b, std::size_t e, int) {
    std::int64_t count = 0;
    for (std::size_t w = b; w < e; ++w) count += std::popcount(marks[w]);
    piecemarks[b / wordsperpiece + 1] = count;
  });
  for (std::size_t k = 1; k <= nwordpieces; ++k) piecemarks[k] += piecemarks[k - 1];
  forpieces(team, team.size, nwords, wordsperpiece, [&](std::size_t b, std::size_t e, int) {
    std::int64_t count = piecemarks[b / wordsperpiece];
    for (std::size_t w = b; w < e; ++w) {
      before[w] = count;
      count += std::popcount(marks[w]);
    }
  });
  // An ID's code counts the first appearances up to its own.
  eachitem(static_cast<std::size_t>(nrec), [&](std::size_t k) {
    const std::int64_t id = static_cast<std::int64_t>(k) + 1;
    const std::uint32_t at = first[id];
    const std::uint64_t below = marks[at / 64] & ((std::uint64_t{1} << (at % 64)) - 1);
    const std::int32_t c = static_cast<std::int32_t>(before[at / 64] + std::popcount(below) + 1);
    code[id] = c;
    individuals.orig[c] = static_cast<std::int32_t>(id);
  });
  eachrun([&](const pedrecordrun& run) {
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
  });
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

pedigreetables readpedigreefile(pedigreescan scan, std::int32_t nefftr, workteam& team) {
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
  if (!scan.yostra && tables.idtocode.dense && codedefaultinparallel(scan, tables, team)) return tables;
  if (scan.yostra && team.size > 1 && scan.runs.size() > 1 && codeyostrainparallel(scan, tables, team)) return tables;
  // The coding in file order: one thread in yostra mode, a sparse map of IDs, or a pedigree
  // with a fault.
  if (!scan.yostra && tables.idtocode.dense) idmapinit(tables.idtocode, scan.maxanimalid, scan.nrec);
  codeinorder(scan, tables);
  return tables;
}

}  // namespace tvx
