// The instruction file store: the whole instruction file in memory as numbered logical lines.
//
// A physical line is cleaned (tabs to blanks, leading blanks, comments after '#', trailing
// blanks) and a line ending in '&' is continued on the next line that cleans to something.
// Blank and comment lines are not counted; a continued line counts once. Logical lines are
// numbered from 1 and are the line numbers of every message of the instruction reader.
//
// Columns are 1-based: column c of line i is data[startpos[i] + c - 1]. The stored text keeps
// the letter case as written; readers that compare case-blind lower-case their own copies.
//
// Entry points: readinstructiontext (the file's bytes, read once), sizestore and fillstore
// (size and fill the store from those bytes), linetext (one logical line), cleanphysicalline
// (cleaning one line), overwritestart. Words are cut out of a line by their columns in
// words.h (wordin, wordtext).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// A physical line is read as at most this many characters; a logical line may hold at most
// this many (longer ones are refused with the input-error report).
constexpr std::int32_t maxlinelength = 500;

// The instruction file in memory as logical lines.
struct instructionstore {
  std::int32_t nlines = 0;              // number of logical lines
  std::vector<std::int32_t> startpos;   // 1..nlines+1: 0-based offset of each line in data;
                                        // startpos[nlines+1] is the number of characters
  std::string data;                     // all characters of all logical lines, case as written
};

// Reads the whole instruction file named by infile (a blank-padded field) into memory and
// closes it. A file that cannot be opened or read is an input/output failure (exit status 2),
// and so is one saved as UTF-16: one that begins with its byte-order mark, or holds a NUL
// byte (named by its physical line, counted from 1).
std::string readinstructiontext(std::string_view infile);

// One physical line after cleaning: its first length characters belong to the logical line
// (0 when none), and complete is false when it is continued on the next line.
struct cleanedline {
  std::int32_t length = 0;
  bool complete = true;
};

// Cleans one physical line in place: tabs become blanks, the text is left-adjusted, a '#'
// ends it (blanks before the '#' go too), and a '&' within what is left ends it as well and
// marks it continued (blanks before the '&' stay).
cleanedline cleanphysicalline(std::string& line);

// Counts the logical lines and characters of the file text and sizes store for them
// (startpos 1..nlines+1 and data, contents 0). A logical line longer than maxlinelength stops
// the run with the input-error report, showing its number and its first 500 characters.
void sizestore(std::string_view filetext, instructionstore& store);

// Fills the store sized by sizestore from the same file text. A text that does not give the
// counted lines and characters is an internal error.
void fillstore(std::string_view filetext, instructionstore& store);

// Logical line iline (1..nlines) as it is stored, exactly its length. A line outside the
// store is an internal error.
std::string_view linetext(const instructionstore& store, std::int32_t iline);

// Copies the first n characters of text over the first n positions of the fixed-length text
// fixed; the rest of fixed stays. Nothing when n <= 0; a copy never goes beyond the end of
// fixed or of text (fixed keeps the characters that fit).
void overwritestart(std::string& fixed, std::string_view text, std::int32_t n);

}  // namespace tvx
