// The lines of pedigree records, for the messages of a broken pedigree. The records are kept
// without their lines (a line per record would cost memory on the largest pedigrees), so
// the lines of the few records a message names are found when the message is made: the file
// is read again from its start by the free-format rules of the first step (freeformat.h).
// Lines count from 1, blank ones included, whatever ends them (LF, CR LF or a CR alone); a
// record wrapped over lines begins on the line of its first value.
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
};

// Reads the pedigree file name again from its start and sets the line of each of records
// (numbers from 1, in any order) in one pass, which ends after the last of them. Every line
// stays 0 when the file can be read only once (it is no regular file: a pipe), cannot be
// opened or read again, or no longer holds the values of each of those records where the
// first step found them (it has changed). Never stops the run.
void findrecordlines(const std::string& name, std::vector<namedrecord>& records);

}  // namespace tvx
