// The shapes of the records that a free-format read took, so that a file that looks unlike
// itself can be told: how many values the line of each record holds, and which records run
// over more than one line.
//
// Entry points: noterun and notewrapped (the read in freeformat.h notes each record),
// addshapes (the parts of a file parsed on several threads are added in file order),
// shapewarnings and warnshapes (the run's warnings of a file; recordshapes.cpp).
//
// A record that stands on one line is counted by the number of values its line holds as a
// spreadsheet counts its fields: every value, every comma that stands for an empty value, and
// a comma that ends the line (an empty last field). So a file whose every line holds the same
// number of fields, extra columns included, has one shape, and a line with a value split in
// two (a decimal comma, a name with a blank) or one left out stands apart. Whether a value
// stands past the record's last is kept beside the number (empty fields alone hold none): the
// data file, whose records' columns the instruction file lists, is told of such lines
// whatever the others hold. Lines are counted as freestate counts them: the line ends before
// the line, so the line numbered from 1 is one more. Records are numbered from 1 within the
// part of the file the tally covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// What the line of a record that stands on one line holds.
struct lineform {
  std::int32_t values = 0;  // its values, as a spreadsheet counts its fields
  bool pastvalue = false;   // a value (no empty field) stands after the record's last
};

// The records that stand on lines of one form.
struct lineshape {
  lineform form;
  std::int64_t records = 0;      // records on such lines
  std::int64_t firstrecord = 0;  // the first of them
  std::int64_t firstline = 0;    // its line
};

// What a read found of the lines of its records.
struct recordshapes {
  std::int64_t records = 0;         // records ended
  std::vector<lineshape> oneline;   // records on one line, by their line's form, in order of
                                    // first appearance; every form its own entry
  std::vector<std::uint32_t> slots; // where each form stands in oneline, by hashing: its
                                    // position + 1, or 0 for a free slot (a power of two of
                                    // them, at least twice the forms; none before the first)
  std::int64_t wrapped = 0;         // records that run over more than one line
  std::int64_t firstwrapped = 0;    // the first of them, 0 none
  std::int64_t wrappedfrom = 0;     // its first line
  std::int64_t wrappedto = 0;       // the line of its last value
};

// Adds count records on lines of form form, the next ones of the part, to shapes; the first
// of them stands on line firstline. Nothing when count is 0. (The read counts such a run of
// records in registers before it adds them.)
void noterun(recordshapes& shapes, lineform form, std::int64_t count, std::int64_t firstline);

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
  bool listedcolumns = false;   // the data file: a record's columns are listed, so the lines
                                // with values past a record's last are told, not the lines
                                // unlike the others
  bool idlines = false;         // a counted genotype file: the tally is of its lines of IDs,
                                // each a record of its own, not of records
  bool pastcount = false;       // idlines: values follow the last counted ID (on its line or
                                // after it); lines of IDs unlike the others are told only then
};

// The number of values that the most records' lines hold (of two alike, the first met), or
// 0 when no record stands on one line.
std::int32_t usualvalues(const recordshapes& shapes);

// The run's warnings of a file, one text for each, in this order: the data file's records on
// lines with values past a record's last; another file's records that stand on lines of
// different numbers of values (for a counted genotype file only when values follow its
// count); the records that run over more than one line. None for a file without any.
std::vector<std::string> shapewarnings(const fileshapes& file);

// Writes those warnings, each as one free-format record on standard output and in the warning
// file.
void warnshapes(const fileshapes& file);

}  // namespace tvx
