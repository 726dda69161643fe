// The shapes of the records that a free-format read took, so that a file that looks unlike
// itself can be told: how many values the line of each record holds, and which records run
// over more than one line.
//
// Entry points: noterun and notewrapped (the read in freeformat.h notes each record),
// addshapes (the parts of a file parsed on several threads are added in file order),
// shapewarnings (the run's warnings of a file; recordshapes.cpp).
//
// A record that stands on one line is counted by the number of values its line holds as a
// spreadsheet counts its fields: every value, every comma that stands for an empty value, and
// a comma that ends the line (an empty last field). So a file whose every line holds the same
// number of fields, extra columns included, has one shape, and a line with a value split in
// two (a decimal comma, a name with a blank) or one left out stands apart. Lines are counted
// as freestate counts them: the line ends before the line, so the line numbered from 1 is one
// more. Records are numbered from 1 within the part of the file the tally covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// The records that stand on lines of one number of values.
struct lineshape {
  std::int32_t values = 0;       // the values of such a line; otherline for the shapes beyond mostshapes
  std::int64_t records = 0;      // records on such lines
  std::int64_t firstrecord = 0;  // the first of them
  std::int64_t firstline = 0;    // its line
};

// The most numbers of values a tally keeps apart; records on lines of any further number are
// counted together under otherline (a file of so many shapes is told anyway).
constexpr std::size_t mostshapes = 64;
constexpr std::int32_t otherline = -1;

// What a read found of the lines of its records.
struct recordshapes {
  std::int64_t records = 0;         // records ended
  std::vector<lineshape> oneline;   // records on one line, by their line's number of values, in
                                    // order of first appearance
  std::int64_t wrapped = 0;         // records that run over more than one line
  std::int64_t firstwrapped = 0;    // the first of them, 0 none
  std::int64_t wrappedfrom = 0;     // its first line
  std::int64_t wrappedto = 0;       // the line of its last value
};

// Adds count records on lines of values values, the next ones of the part, to shapes; the
// first of them stands on line firstline. Nothing when count is 0. (The read counts such a run
// of records in registers before it adds them.)
void noterun(recordshapes& shapes, std::int32_t values, std::int64_t count, std::int64_t firstline);

// Adds the next record of the part, which ran from line from to line to, to shapes.
void notewrapped(recordshapes& shapes, std::int64_t from, std::int64_t to);

// Adds the tally of the next part of the file to that of the file so far, whose lines are
// lineoffset more than the part counted (the line ends of the file before the part's text).
void addshapes(recordshapes& file, const recordshapes& part, std::int64_t lineoffset);

// Empties a tally, keeping its memory.
void clearshapes(recordshapes& shapes);

// What a reader tells of the shapes of a file, for the run's warnings.
struct fileshapes {
  std::string file;             // the file as messages name it (filetitle)
  std::int32_t needed = 0;      // the values a record needs
  recordshapes shapes;          // its records
  bool idlines = false;         // a counted genotype file: the tally is of its lines of IDs,
                                // each a record of its own, not of records
  bool pastlastid = false;      // idlines: the line of the last counted ID holds values after it
};

// The number of values that the most records' lines hold (of two alike, the first met), or
// 0 when no record stands on one line.
std::int32_t usualvalues(const recordshapes& shapes);

// The run's warnings of a file whose records stand on lines of different numbers of values,
// or run over more than one line: one text for each, in that order; none for a file of
// one shape.
std::vector<std::string> shapewarnings(const fileshapes& file);

// Writes those warnings, each as one free-format record on standard output and in the warning
// file.
void warnshapes(const fileshapes& file);

}  // namespace tvx
