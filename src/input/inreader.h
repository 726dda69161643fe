// Buffered reading of the input files: free-format values from text files and little-endian
// integers and fixed texts from byte streams.
//
// The file is read in large blocks (a small regular file in one block of about its own
// size); values are cut out of the block without copying. The readers that parse on
// several threads take whole blocks that end at a line end (nextblock) and cut them further
// themselves (chunkedread.h).
//
// Free-format values: values are separated by blanks, tabs or a comma (with blanks around
// it); a line end separates like a blank. A line ends with LF, with the pair CR LF or with a
// CR alone, so CR LF lines and CR lines read like LF lines. Two commas with only blanks
// between them, or a comma that opens a record, stand around an empty value. A record is a
// run of values that may go on over several lines; the caller takes its values one at a time
// with nextvalue and ends it with endrecord, which drops the rest of the line on which the
// record ended. Lines without any value are passed over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tvx {

// Closes a file of an inreader when the reader is closed or goes out of scope, also on the
// way out of a stop.
struct inreaderclose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct inreader {
  std::unique_ptr<std::FILE, inreaderclose> file;  // the open file; none once closed
  std::string role;            // the file's role in failure messages ("pedigree file")
  std::string name;            // the file name as opened
  std::string readas;          // shown after the name in failure messages: how the file is
                               // read, as " (read as ...)"; empty for most files
  std::unique_ptr<char[]> buf; // the current block (its bytes are not cleared when it is made)
  std::size_t size = 0;        // bytes buf has room for
  std::size_t blockbytes = 0;  // the size of a block of values (a small file: about its own)
  std::uint64_t filebytes = 0; // a regular file: its size when opened
  bool sized = false;          // the file is a regular file of filebytes bytes
  std::size_t pos = 0;         // next byte of buf not yet taken
  std::size_t end = 0;         // bytes held in buf
  bool ateof = false;          // the file holds nothing beyond buf
  bool aftercomma = true;      // a comma (or the start of the record) precedes the next value
  std::int64_t lineends = 0;   // line ends that nextvalue and endrecord have passed (a CR LF
                               // pair counts once), so a value read stands on line lineends + 1
  bool aftercr = false;        // the last byte they passed was a CR
};

// Opens the file named in the field for reading from its start; role names it in failure
// messages, and readas (" (read as ...)", or empty) follows its name there. The file is read
// front to back once and never repositioned, so a pipe serves as well as a regular file. A
// field that holds no name or a file that cannot be opened is an input/output failure.
void inopen(inreader& r, std::string_view role, std::string_view field, std::string_view readas = {});

// Passes over a UTF-8 byte-order mark at the very start of a text file (call it right after
// inopen, before anything is read; nothing happens when the file has none). A file that
// begins with a UTF-16 byte-order mark is an input/output failure that says so.
void skipbyteordermark(inreader& r);

// Closes the file (nothing when none is open).
void inclose(inreader& r);

// The next value of the current record, which may stand on a later line; false at the end
// of the file. The view stays valid until the next call on r.
bool nextvalue(inreader& r, std::string_view& value);

// Ends the current record: the rest of its last line is dropped.
void endrecord(inreader& r);

// The further values of the current record that the line on which the read stands holds
// before its line end: each value and each comma that stands for an empty value; nothing is
// taken. 0 at a line end or the end of the file.
std::int64_t valuesleftonline(inreader& r);

// The next block of the file: its bytes from the first not yet taken up to and including the
// last line end among the next blockbytes or so, or up to the end of the file when no line end
// follows; a line longer than blockbytes makes a longer block. A block never ends between the
// CR and the LF of a pair. False when the file holds no more bytes. block stays valid until
// the next call on r; the bytes after it are kept for the next block. Memory that cannot be
// had is the memory failure; a read error an input/output failure.
bool nextblock(inreader& r, std::size_t blockbytes, std::string_view& block);

// True when a further value follows where the read stands, on its line or a later one
// (commas alone are none); the bytes before it are passed over, and nothing is taken.
bool valuefollows(inreader& r);

// Copies the next n bytes of the file into out; false when the file ends first.
bool nextbytes(inreader& r, void* out, std::size_t n);

// The next signed 32-bit little-endian integer; false when the file ends first.
bool nextint32le(inreader& r, std::int32_t& v);

// The file as its messages name it: "<role> '<name>'<readas>" ("data file 'dat.txt'").
std::string filetitle(const inreader& r);

// Ends the run as an input/output failure: "cannot read <file>: <why>", the file named as
// filetitle names it, its name shown whole with its control characters as \xHH (stops.h).
[[noreturn]] void infail(const inreader& r, std::string_view why);

// The lines of a record that a message names, numbered from 1 (blank lines counted): the
// record's first line and the line of the value the message is about, or the last line it
// means; 0 when they are not known.
struct recordlines {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The record as messages name it: "record 12 (line 12)", "record 12 (lines 12-14)" when last
// is a later line than first, "record 12" when the lines are not known.
std::string recordnamed(std::int64_t irec, recordlines lines);

// A value that could not be read, as its message names it: quoted, and what it tells of the
// file. Made only where a read fails.
struct valueshown {
  std::string quoted;      // the value as quotedvalue gives it
  bool empty = false;      // no value: two commas, or a comma that opens a record
  bool nul = false;        // it holds a NUL byte
  bool semicolon = false;  // it holds a semicolon, which separates no values
  bool word = false;       // it begins with a letter (after quotes), as a column name does
};

// The value text as a message names it.
valueshown showvalue(std::string_view text);

// Ends the run as an input/output failure: record irec holds, on lines, the value shown, which
// is no number: "<record> holds the unreadable value '<quoted>'<at>", where the record is
// named as recordnamed names it and at says where the value stands (" in column 3") or is
// empty; "<record> holds an empty value<at>" for an empty one; "<record> holds NUL bytes, as
// a file saved as UTF-16 does: save it as UTF-8 or plain text" for one that holds a NUL.
// What to do follows: for a word that is the first value the reader reads of record 1
// (firstread) on its first line, "; a header row is not read: if line <n> is one, remove
// it"; for a value that holds a semicolon, that semicolons separate no values and where the
// README shows a spreadsheet's export.
[[noreturn]] void unreadablevalue(const inreader& r, std::int64_t irec, recordlines lines, const valueshown& shown,
                                  std::string_view at = {}, bool firstread = false);

// Ends the run as an input/output failure: record irec holds, on lines, where what stands (an
// "ID", a "dam code"), the integer shown, which lies outside range: "<record> holds the
// <what> '<shown>'<at>, out of the range <range>" (idrange.h; at as for unreadablevalue).
[[noreturn]] void valueoutofrange(const inreader& r, std::int64_t irec, recordlines lines, std::string_view what,
                                  std::string_view shown, std::string_view range, std::string_view at = {});

// Ends the run as an input/output failure: record irec went on over further lines, and the
// line of its last value holds more values; before of its values stood on the lines that
// lines names (the first and the last of them), and a record needs nvalues.
[[noreturn]] void recordranon(const inreader& r, std::int64_t irec, recordlines lines, std::int32_t before,
                              std::int32_t nvalues);

// Ends the run as an input/output failure: the file ends inside record irec, which stands on
// lines, after taken of the nvalues values a record needs.
[[noreturn]] void recordcutshort(const inreader& r, std::int64_t irec, recordlines lines, std::int32_t taken,
                                 std::int32_t nvalues);

}  // namespace tvx
