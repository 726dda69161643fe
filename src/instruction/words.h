// Words and word kinds: every logical line split into words, each with its 1-based columns
// in the line, a kind and a value.
//
// Bytes 0-32 separate words; the eight delimiters "=()@!~,*" are words of their own and end a
// word they touch ('g(animal)' is 'g', '(', 'animal', ')'); every other byte is a word
// character. A word is typed from its lower-cased text (A-Z only), so keywords are
// case-blind; the columns are those of the stored line, which keeps the case as written.
//
// Kinds (the number in brackets is the one the word listing prints): integer [0] (value the
// number; a word beginning with '/' is the integer 0), keyword [1] (value the keyword code;
// "block" and "weight" only directly after "!"), delimiter [2] (value its number 1-8), real
// [5], text [9] (every word after a first word "title" too). The field kinds [3], [4], [7]
// are written later over text words of the MODEL section; [6] only exists in the MODEL term
// rules' own copy of a line.
//
// The words of all lines are held back to back, one offset per line, so the table grows with
// the number of words in the file, not with (most words on a line) x (number of lines).
//
// Entry points: nextword, delimiterof, countwords, allocatewords, storeword, setwordkind,
// typeword, storewords, the accessors wordat / wordin / wordtext / haswordat / wordcount /
// iskeyword / isdelimiterword, and writewordlisting (a listing no step of the run uses).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruction/store.h"

namespace tvx {

// What a word is. The numbers are fixed: the word listing prints them.
enum class wordkind : std::int32_t {
  integer = 0,
  keyword = 1,
  delimiter = 2,
  intfield = 3,    // names an integer DATAFILE field (value: its index among those fields)
  realfield = 4,   // names a real DATAFILE field
  real = 5,
  tablename = 6,   // names a covariable table (MODEL term rules only)
  alphafield = 7,  // names an alphanumeric DATAFILE field
  text = 9,
};

// The number the word listing prints for a kind.
constexpr std::int32_t kindnumber(wordkind kind) { return static_cast<std::int32_t>(kind); }

// The delimiters, numbered 1-8 as a delimiter word's value: "=()@!~,*".
enum class delimiter : std::int32_t { equal = 1, open, close, at, exclamation, tilde, comma, star };
constexpr std::string_view delimiterchars = "=()@!~,*";

// The value a delimiter word holds.
constexpr std::int32_t delimitervalue(delimiter d) { return static_cast<std::int32_t>(d); }

// One word of a logical line. A word a line does not have reads as the empty entry: kind
// integer, value 0, columns 0.
struct wordentry {
  wordkind kind = wordkind::integer;
  std::int32_t value = 0;     // number, keyword code, delimiter number or field index
  std::int32_t firstpos = 0;  // 1-based first column of the word
  std::int32_t lastpos = 0;   // 1-based last column of the word
};

// The typed words of every logical line. Line i has room for the words counted for it,
// entries[start[i]] to entries[start[i + 1] - 1]; word k is entries[start[i] + k - 1].
// Read them through the accessors below.
struct wordtable {
  std::int32_t nmax = 0;             // largest number of words on a line, plus 1
  std::vector<std::int32_t> n;       // 1..nlines: words stored per line (element 0 unused)
  std::vector<std::int32_t> start;   // 1..nlines+1: offset of each line's first word
  std::vector<wordentry> entries;    // the words of all lines back to back, in line order
};

// The columns of one word of a line; last < first when there is none.
struct wordspan {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// The first word of row at or after column from (1-based). When there is none, last is
// row's length, below first.
wordspan nextword(std::string_view row, std::int32_t from);

// The delimiter number (1-8) of c, 0 when c is no delimiter.
std::int32_t delimiterof(char c);

// The number of words of a line.
std::int32_t countwords(std::string_view line);

// Makes room for wordsperline[i] words on line i (i = 1..size - 1; element 0 unused), every
// word empty and n 0, and sets nmax to the largest count plus 1. A negative count, or a total
// beyond the 32-bit offsets, is an internal error.
void allocatewords(wordtable& words, const std::vector<std::int32_t>& wordsperline);

// Stores word k of line iline and raises n(iline) to k when it is lower. A k outside the room
// made for the line is an internal error.
void storeword(wordtable& words, std::int32_t k, std::int32_t iline, const wordentry& word);

// Sets kind and value of word k of line iline, which the line must have (an internal error
// otherwise); the columns stay. The MODEL typing writes field kinds this way.
void setwordkind(wordtable& words, std::int32_t k, std::int32_t iline, wordkind kind, std::int32_t value);

// Types word k of line iline, whose lower-cased text is lowered, and stores its kind and value
// (the word must be stored already); reads the word before it, so the words of a line are
// typed in ascending order.
void typeword(wordtable& words, std::int32_t k, std::int32_t iline, std::string_view lowered);

// Splits logical line iline, stores columns, kind and value of every word and n(iline), and
// returns the number of words. A "!" followed by a word that is no keyword stops the run with
// the input-error report (the word in lower case as the given text). The table must have
// room for the line's words; a line with more words than counted is an internal error.
std::int32_t storewords(wordtable& words, std::int32_t iline, std::string_view line);

// Word k of logical line iline; the empty entry for a word the line does not have (k outside
// 1..n(iline), or a line outside the table). Every reader asks for words through these, so a
// line with fewer words never reads past its end.
const wordentry& wordat(const wordtable& words, std::int32_t k, std::int32_t iline);

// Word k of line iline cut by its columns out of line, a copy of that logical line as the
// caller holds it (the section walk's copy has a keyword first word lower-cased); empty for
// a word the line does not have.
std::string_view wordin(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline);

// The text of word k of line iline as written in the store; "" for a word the line lacks.
std::string wordtext(const instructionstore& store, const wordtable& words, std::int32_t k,
                     std::int32_t iline);

// True when line iline has a word k.
bool haswordat(const wordtable& words, std::int32_t k, std::int32_t iline);

// The number of words of line iline; 0 for a line outside the table.
std::int32_t wordcount(const wordtable& words, std::int32_t iline);

// True when word k of line iline is the keyword of code, or the delimiter d.
bool iskeyword(const wordtable& words, std::int32_t k, std::int32_t iline, std::int32_t code);
bool isdelimiterword(const wordtable& words, std::int32_t k, std::int32_t iline, delimiter d);

// Writes the word table to standard output: a heading, then per logical line its number (and,
// when word 1 is a keyword, "; new section" with that word as written), a column heading and
// one row per word with number, kind number, value, columns and text as written.
void writewordlisting(const wordtable& words, const instructionstore& store);

}  // namespace tvx
