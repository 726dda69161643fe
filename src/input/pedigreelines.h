// The lines of pedigree records, for the messages of a broken pedigree. The records are kept
// without their lines (a line per record would cost memory on the largest pedigrees), so
// the lines of the few records a message names are found when the message is made: the file
// is read again from its start by the free-format rules of the first step (freeformat.h).
// Lines count from 1, blank ones included, whatever ends them (LF, CR LF or a CR alone); a
// record wrapped over lines begins on the line of its first value. The read also finds how
// many values each such record's line holds and how many most records' lines hold, so that a
// message can tell a record on a line unlike the others (values are counted as
// recordshapes.h counts them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/input.h"

namespace tvx {

// A record that a message names.
struct namedrecord {
  std::int64_t number = 0;  // its number in the file, from 1
  pedrecord rec{};          // its values as the first step read them
  std::int64_t line = 0;    // the line it begins on, from 1; 0 while not known
  std::int32_t values = 0;  // the values its line holds; 0 while not known or when the record
                            // runs over more than one line
};

// Reads the pedigree file name again from its start and sets the line and the values of each
// of records (numbers from 1, in any order) in one pass, which reads on to the end of the
// file (or to a value that is no integer, where the first step stopped); returns the number
// of values most records' lines hold (recordshapes.h usualvalues), 0 when not known. Every
// line and count stays 0 when the file can be read only once (it is no regular file: a
// pipe), cannot be opened or read again, or no longer holds the values of each of those
// records where the first step found them (it has changed). Never stops the run.
std::int32_t findrecordlines(const std::string& name, std::vector<namedrecord>& records);

// What a message about a record adds when its line holds another number of values than usual
// (the number most records' lines hold, 0 when not known), so that the line is looked at
// before anything else: "; its line holds 3 values where the others hold 4: look at it first
// for a value left out" (for more values: "... for a value split in two or added"); else
// nothing.
std::string unlikeline(const namedrecord& record, std::int32_t usual);

}  // namespace tvx
