// Output channels and the record writers that every step writes through.
//
// Each output file is known by a fixed channel number. A record is one line. Standard
// output and the warning file, the files of messages, take free-format records in lines of
// at most 80 characters: a longer record goes on in further lines, each again beginning
// with one blank, and is divided only at a blank, so that no word, number or file name is
// cut (dividerecord below). Their control characters are shown as \xHH (showcontrols,
// textfmt.h), so that a file name in a message cannot act on the terminal or start a line
// of its own. The run log (record length 5000) and the report files (500) hold data: they
// divide free-format records only at their record lengths and write every byte as it is;
// an exact record (a table row) longer than its file's record length is a failure of the
// input/output layer.
//
// Free-format records come in two layouts:
//  - writefree: one blank, then the items back to back; an integer takes 12 positions.
//    (" Main: qualifier used: ", 32, keyword) gives "  Main: qualifier used:           32missing...".
//  - writefreespaced: a text item gets one blank before it when it is the first item or
//    follows an integer; an integer takes 12 positions and follows with no separator.
//    ("Generation ", 1, ": ", 0, " individuals") gives a line of 52 characters.
// The warning file "fort.9" is created in the working directory by the first record
// written to it; a run without warnings creates none.
//
// The four report files are whole or absent: each is written under a temporary name in the
// working directory (its own name with ".tmp" added) and takes its own name only when it
// has been written and closed without error. A run that stops, fails or is killed in the
// middle of a report leaves no file under the report's name; on the way out of a stop or a
// failure the temporary file is removed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::io {

constexpr int unit_error = 0;     // standard error
constexpr int unit_screen = 6;    // standard output
constexpr int unit_warn = 9;      // warning file "fort.9"
constexpr int unit_log = 21;      // run log "Tessivondra.log"
constexpr int unit_descr = 22;    // "TVX_DescriptiveStats.log"
constexpr int unit_equiv = 23;    // "TVX_EquivalentNrBaseIndiv"
constexpr int unit_autosim = 24;  // "TVX_AutoSimilarity.log"
constexpr int unit_wgen = 25;     // "TVX_WeightedNrGenerations.log"

constexpr int reclen_log = 5000;
constexpr int reclen_report = 500;
constexpr int screenwidth = 80;

// One item of a free-format record: a text, or an integer written in 12 positions.
struct item {
  bool isint;
  std::int64_t ival;
  std::string_view text;
  item(std::string_view t) : isint(false), ival(0), text(t) {}
  item(const char* t) : isint(false), ival(0), text(t) {}
  item(const std::string& t) : isint(false), ival(0), text(t) {}
  item(int v) : isint(true), ival(v), text() {}
  item(long v) : isint(true), ival(v), text() {}
  item(long long v) : isint(true), ival(v), text() {}
};

// Creates (or empties) the file name and connects it to unit; role names the file in a
// failure message ("run log"). A file that cannot be created is an input/output failure.
void openoutput(int unit, std::string_view name, int reclen, std::string_view role);

// Creates the report file of unit (unit_descr, unit_equiv, unit_autosim or unit_wgen; any
// other is an internal error) under its temporary name and connects it to unit with the
// record length of the reports. A file that cannot be created is an input/output failure.
void openreport(int unit);

// Removes the report files and their temporary files that an earlier run left in the
// working directory, so that the run log of a run that stops has none of another run's
// reports beside it. A file that cannot be removed (other than one that does not exist) is
// an input/output failure.
void removereports();

// Flushes and closes unit; a write that failed on it is an input/output failure. A report
// file then takes its own name; when its write, close or renaming fails, its temporary
// file is removed before the failure ends the run.
void closeunit(int unit);

// Flushes and closes every open channel, ignoring errors, and removes the temporary file of
// every report still open (used on the way out of a run, where a report still open is
// incomplete).
void closeall();

// Removes the temporary file of every report being written, with no other change: for a
// signal handler on the way out of the process, so it makes only calls that a handler may
// make (it unlinks fixed names).
void removetemporaryreports() noexcept;

// Writes rec as one record. Used for records laid out exactly (table rows, report lines).
void writerecord(int unit, std::string_view rec);

// Writes an empty record.
void writeempty(int unit);

// The two free-format layouts described above.
void writefree(int unit, std::initializer_list<item> items);
void writefreespaced(int unit, std::initializer_list<item> items);

// The text of a free-format record before it is divided into lines.
std::string freetext(std::initializer_list<item> items);
std::string freetextspaced(std::initializer_list<item> items);

// Writes a free-format record text (as built above) to unit, divided at the unit's width:
// on standard output and the warning file with its control characters shown and divided by
// dividerecord, elsewhere as it is and cut at the record length.
void writefreetext(int unit, std::string_view text);

// The lines of a record text on a file of lines of width characters. A record that fits is
// one line, as it is. A longer one is divided at blanks: each line takes as many of the
// record's words as fit, the run of blanks where the record is divided is left out, and
// each further line begins with one blank and the next word. A word longer than a line (a
// long file name, for one) is written whole on a line of its own and is the only thing that
// makes a line longer than width; cutting it would leave a name that neither a search nor
// a copy finds.
std::vector<std::string> dividerecord(std::string_view text, std::size_t width);

// True when the warning file has been created in this run.
bool warningfileopen();

// True when unit is connected: standard output and standard error always are; any other
// channel number from openoutput until closeunit (the warning file from its first record).
bool unitopen(int unit);

}  // namespace tvx::io
