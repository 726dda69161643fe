// Buffered reading of the input files: free-format values from text files and little-endian
// integers and fixed texts from byte streams.
//
// The file is read in large blocks (a small regular file in one block of about its own
// size); values are cut out of the block without copying.
//
// Free-format values: values are separated by blanks, tabs or a comma (with blanks around
// it); a line end separates like a blank, and a carriage return counts as a blank, so CR LF
// lines read like LF lines. Two commas with only blanks between them, or a comma that opens
// a record, stand around an empty value. A record is a run of values that may go on over
// several lines; the caller takes its values one at a time with nextvalue and ends it with
// endrecord, which drops the rest of the line on which the record ended. Lines without any
// value are passed over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// Closes a file of an inreader when the reader is closed or goes out of scope, also on the
// way out of a stop.
struct inreaderclose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct inreader {
  std::unique_ptr<std::FILE, inreaderclose> file;  // the open file; none once held whole or closed
  std::string role;            // the file's role in failure messages ("pedigree file")
  std::string name;            // the file name as opened
  std::vector<char> buf;       // the current block
  std::size_t pos = 0;         // next byte of buf not yet taken
  std::size_t end = 0;         // bytes held in buf
  bool ateof = false;          // the file holds nothing beyond buf
  bool aftercomma = true;      // a comma (or the start of the record) precedes the next value
  bool whole = false;          // buf holds the whole file (inreadwhole); the file is closed
  std::size_t textstart = 0;   // whole: where the text begins (after a byte-order mark)
};

// Opens the file named in the field for reading from its start; role names it in failure
// messages. The file is read front to back once and never repositioned, so a pipe serves as
// well as a regular file. A field that holds no name or a file that cannot be opened is an
// input/output failure.
void inopen(inreader& r, std::string_view role, std::string_view field);

// Passes over a UTF-8 byte-order mark at the very start of a text file (call it right after
// inopen, before anything is read; nothing happens when the file has none).
void skipbyteordermark(inreader& r);

// Opens the file named in the field as inopen does, reads all of it into memory and closes
// it; a UTF-8 byte-order mark at its start is passed over. The values are then read as from
// an open file, and inrewind starts again at the top without reading the file again.
void inreadwhole(inreader& r, std::string_view role, std::string_view field);

// Reads again from the start of a file held whole (inreadwhole). Any other reader is an
// internal error.
void inrewind(inreader& r);

// Closes the file (nothing when none is open).
void inclose(inreader& r);

// The next value of the current record, which may stand on a later line; false at the end
// of the file. The view stays valid until the next call on r.
bool nextvalue(inreader& r, std::string_view& value);

// Ends the current record: the rest of its last line is dropped.
void endrecord(inreader& r);

// Copies the next n bytes of the file into out; false when the file ends first.
bool nextbytes(inreader& r, void* out, std::size_t n);

// The next signed 32-bit little-endian integer; false when the file ends first.
bool nextint32le(inreader& r, std::int32_t& v);

// Ends the run as an input/output failure: "cannot read <role> '<name>': <why>".
[[noreturn]] void infail(const inreader& r, std::string_view why);

}  // namespace tvx
