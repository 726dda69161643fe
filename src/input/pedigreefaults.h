// The messages of a broken pedigree, shared by the two pedigree steps: one free-format
// record on standard output that names the file and the record (its number, the line it
// begins on when the file can be read again, pedigreelines.h, and its values) and what is
// wrong, then the stop of the run (exit status 1). When the record's line holds another
// number of values than most lines do, the message says so (unlikeline), since its values
// are then likely not what they seem.
//
// Entry points: brokenpedigree and brokenrecord (any fault of one record), repeatedanimal
// (an animal of two records) and, in parentfault.cpp, parentnotearlier (default mode: a
// parent that is not the animal of an earlier record, told apart by what it is instead).
#pragma once

#include <cstdint>
#include <string>

#include "records/idmap.h"
#include "input/input.h"
#include "input/pedigreelines.h"

namespace tvx {

// "sire" for j = 1, "dam" for j = 2.
const char* parentname(int j);

// Record k (1..scan.nrec) of the scan.
const pedrecord& recordat(const pedigreescan& scan, std::int64_t k);

// Writes the broken-pedigree message for record at of the file name, whose line has been
// looked up (usual: the values most lines hold, as findrecordlines gives it): "ERROR in
// pedigree file <name>, record <n> (line <l>; animal <a>, sire <s>, dam <d>): <what>"
// ("(animal ..." when the line is not known) and what the line's values tell (unlikeline),
// then further as a record of its own unless it is empty; stops the run.
[[noreturn]] void brokenrecord(const std::string& name, const namedrecord& at, std::int32_t usual,
                               const std::string& what, const std::string& further = {});

// Writes the broken-pedigree message for record irec of the file name, its line looked up
// (and what the line's values tell, unlikeline), and stops the run.
[[noreturn]] void brokenpedigree(const std::string& name, std::int64_t irec, const pedrecord& rec,
                                 const std::string& what);

// Stops the run: the animal of record irec of the scan is the animal of the earlier record
// earlier too; the message names both records.
[[noreturn]] void repeatedanimal(const pedigreescan& scan, std::int64_t irec, const pedrecord& rec,
                                 std::int64_t earlier);

// Default mode: stops the run on record irec of the scan, whose parent j (1 sire, 2 dam) is
// a positive ID that is not the animal of an earlier record. The message says which it is:
// the animal itself; the animal of no record; the animal of a later record, named; or such
// an animal that descends from the record's animal, with the loop of pedigree IDs as a
// further record. idtocode holds the code of each animal of records 1..irec, which is its
// record; the rest of the map is used for the look-up of the later records (it is of no use
// afterwards). Memory for the search that cannot be had is the memory failure.
[[noreturn]] void parentnotearlier(const pedigreescan& scan, std::int64_t irec, const pedrecord& rec, int j,
                                   typeidmap& idtocode);

}  // namespace tvx
