// Words and word types: every logical line split into words, each with its 1-based columns
// in the line, a word type and a value.
//
// Bytes 0-32 separate words; the eight delimiters "=()@!~,*" are words of their own and end a
// word they touch ('g(animal)' is 'g', '(', 'animal', ')'); every other byte is a word
// character. A line is lower-cased (A-Z only) before it is split, so keywords are case-blind;
// the columns are the same in the stored line, which keeps the case as written.
//
// Word types: integer 0 (value the number; a word beginning with '/' is the integer 0),
// keyword 1 (value the keyword code; "block" and "weight" only directly after "!"),
// delimiter 2 (value its number 1-8), real 5, text 9 (every word after a first word "title"
// too). The term kinds 3, 4, 6, 7 are written later over text words of the MODEL section.
//
// The words of all lines are held back to back, one offset per line, so the tables grow with
// the number of words in the file, not with (most words on a line) x (number of lines).
//
// Entry points: getnextword, makelower, getdimarguments, storearguments, doargumenttyping,
// checkdelimiter, isdelimiter, allocatearguments, storeword, setwordtype, the word accessors
// wordtext/wordtype/wordvalue/wordfirstpos/wordlastpos/haswordat/wordcount, and
// writearguments (a listing no step of the run uses).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruction/store.h"

namespace tvx {

// Word types in argtype.
constexpr std::int32_t argtype_integer = 0;
constexpr std::int32_t argtype_keyword = 1;
constexpr std::int32_t argtype_delimiter = 2;
constexpr std::int32_t argtype_intfield = 3;
constexpr std::int32_t argtype_realfield = 4;
constexpr std::int32_t argtype_real = 5;
constexpr std::int32_t argtype_tablename = 6;
constexpr std::int32_t argtype_alphafield = 7;
constexpr std::int32_t argtype_text = 9;

// Delimiter numbers in argvalue: 1 "=", 2 "(", 3 ")", 4 "@", 5 "!", 6 "~", 7 ",", 8 "*".
constexpr std::int32_t delim_equal = 1;
constexpr std::int32_t delim_open = 2;
constexpr std::int32_t delim_close = 3;
constexpr std::int32_t delim_at = 4;
constexpr std::int32_t delim_excl = 5;
constexpr std::int32_t delim_tilde = 6;
constexpr std::int32_t delim_comma = 7;
constexpr std::int32_t delim_star = 8;

// One word of a logical line.
struct wordrecord {
  std::int32_t argtype = 0;   // word type
  std::int32_t argvalue = 0;  // number, keyword code, delimiter number or list index
  std::int32_t firstpos = 0;  // 1-based first column of the word
  std::int32_t lastpos = 0;   // 1-based last column of the word
};

// The typed words of every logical line. Line i has room for the words counted for it,
// words[start[i]] to words[start[i + 1] - 1]; word k is words[start[i] + k - 1]. Read them
// through the accessors below: a word a line does not have reads as the empty word (type 0,
// value 0, columns 0), so the word after a line's last word always reads as zeros.
struct arguments {
  std::int32_t nmax = 0;             // largest number of words on a line, plus 1
  std::vector<std::int32_t> n;       // 1..nlines: words stored per line (element 0 unused)
  std::vector<std::int32_t> start;   // 1..nlines+1: offset of each line's first word in words
  std::vector<wordrecord> words;     // the words of all lines back to back, in line order
};

// Turns 'A'-'Z' into 'a'-'z' over the whole of line; every other byte stays.
void makelower(std::string& line);

// Finds the first word of row at or after column fst (1-based). On return fst and last are
// its first and last column; when there is none, last is row's length, less than fst.
void getnextword(std::string_view row, std::int32_t& fst, std::int32_t& last);

// checkdelimiter: the delimiter number of candidate, 0 when it is none.
// isdelimiter: candidate is one of the eight delimiters.
std::int32_t checkdelimiter(char candidate);
bool isdelimiter(char candidate);

// Lower-cases lineoftext in place and returns its number of words.
std::int32_t getdimarguments(std::string& lineoftext);

// Makes room for wordsperline[i] words on line i (i = 1..size - 1; element 0 unused), every
// word empty and n 0, and sets nmax to the largest count plus 1. A negative count, or a total
// beyond the 32-bit offsets, is an internal error.
void allocatearguments(arguments& qvlarg, const std::vector<std::int32_t>& wordsperline);

// Stores word k of line iline (all four fields) and raises n(iline) to k when it is lower.
// A k outside the room made for the line is an internal error.
void storeword(arguments& qvlarg, std::int32_t k, std::int32_t iline, const wordrecord& word);

// Sets type and value of word k of line iline, which the line must have (an internal error
// otherwise); the columns stay. The MODEL typing writes term kinds this way.
void setwordtype(arguments& qvlarg, std::int32_t k, std::int32_t iline, std::int32_t type, std::int32_t value);

// Types word iarg of line iline, whose lower-cased text is word, and stores its type and
// value (the word must be stored already); reads the word before it, so the words of a line
// are typed in ascending order.
void doargumenttyping(std::int32_t iarg, std::int32_t iline, std::string_view word, arguments& qvlarg);

// Lower-cases lineoftext (logical line iline) in place, splits it, stores columns, type and
// value of every word and n(iline), and returns the number of words. A "!" followed by a
// word that is not a keyword stops the run with the input-error report (the word in lower
// case as the given text). The tables must have room for the line's words; a line with more
// words than counted is an internal error.
std::int32_t storearguments(std::int32_t iline, std::string& lineoftext, arguments& qvlarg);

// Word k of logical line iline. A word the line does not have (k outside 1..n(iline), or a
// line outside the tables) is an empty word: text "", type 0, value 0, columns 0. Every
// reader asks for words through these, so a line with fewer words never reads past its end.
std::string wordtext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                     std::int32_t iline);
std::int32_t wordtype(const arguments& qvlarg, std::int32_t k, std::int32_t iline);
std::int32_t wordvalue(const arguments& qvlarg, std::int32_t k, std::int32_t iline);
std::int32_t wordfirstpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline);
std::int32_t wordlastpos(const arguments& qvlarg, std::int32_t k, std::int32_t iline);

// True when line iline has a word k.
bool haswordat(const arguments& qvlarg, std::int32_t k, std::int32_t iline);

// The number of words of line iline; 0 for a line outside the tables.
std::int32_t wordcount(const arguments& qvlarg, std::int32_t iline);

// Writes the word tables to standard output: a heading, then per logical line its number
// (and, when word 1 is a keyword, "; new section" with that word as written), a column
// heading and one row per word with number, type, value, columns and text as written.
void writearguments(const arguments& qvlarg, const qvlinstrfile& instrfile);

}  // namespace tvx
