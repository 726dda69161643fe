// Free-format records read from text held in memory, for the readers that cut a file into
// chunks and parse them on several threads (chunkedread.h).
//
// The rules are those of nextvalue and endrecord (inreader.h): blanks, tabs and line ends
// separate values; a comma separates as well and, right after another comma or at the start
// of a record, stands for an empty value; a record is a fixed number of values that may go
// on over several lines, and it ends with the rest of the line of its last value. A line
// ends with LF, with the pair CR LF or with a CR alone (as some spreadsheet exports still
// write). So a value never spans a line end, and where a read stands at the start of a line
// is said by a freestate.
//
// Every record begins at the start of a line. A record whose first line holds fewer values
// than it needs goes on over the next lines (a long record wrapped), but when the line of
// its last value holds a further value (commas alone, the empty last fields of a spreadsheet
// row, are none), that line was meant as a record of its own: the read reports the record as
// one that ran on (the sink's runon) rather than drop the rest of the line. Lines are
// counted as the read passes them, for the messages, and the shape of every record is noted
// (recordshapes.h), for the warnings of a file that looks unlike itself.
//
// The numbers are read straight from the text: the common forms (an optional minus sign and
// digits; for reals also a decimal point and an 'e' exponent) are read at once when the
// number runs up to a separator; every other value is cut out whole and read by
// readvalueinteger or readvaluereal, whose rules decide. The quick readers take only texts
// that those rules read to the same value (keep in step with numbers.cpp).
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "input/recordshapes.h"
#include "instruction/instruction.h"

namespace tvx {

// Where a free-format read stands at the start of a line.
struct freestate {
  std::int32_t taken = 0;       // values of the current record already read (0: between records)
  bool aftercomma = true;       // a comma, or the start of the record, precedes the next value
  std::int32_t before = 0;      // values of the current record on lines before the current one
                                // (0 while the record is on its first line)
  std::int64_t lines = 0;       // line ends passed since the read began
  std::int64_t recordline = 0;  // when before > 0: the line ends passed before the current
                                // record's first line
  std::int64_t valueline = 0;   // when before > 0: the line ends passed before the last line
                                // before the current one that holds values of the record
};

// True when the read stands between records.
inline bool betweenrecords(const freestate& st) { return st.taken == 0 && st.aftercomma && st.before == 0; }

// Passes n line ends in state st: a record under way has then gone on past its first line.
inline void passlineends(freestate& st, std::int64_t n) {
  if (n == 0) return;
  if (st.taken > 0) {
    if (st.before == 0) st.recordline = st.lines;
    if (st.taken > st.before) st.valueline = st.lines;
    st.before = st.taken;
  }
  st.lines += n;
}

// Adds lines to the lines that st counts (a state whose count began that many line ends
// into the file).
inline void shiftlines(freestate& st, std::int64_t lines) {
  st.lines += lines;
  st.recordline += lines;
  st.valueline += lines;
}

// The lines of the record under way in st, as line ends before them: its first line, and the
// line of its last value read so far.
inline std::int64_t firstlineof(const freestate& st) { return st.before > 0 ? st.recordline : st.lines; }
inline std::int64_t lastlineof(const freestate& st) { return st.taken > st.before ? st.lines : st.valueline; }

// What each byte is to a free-format read: part of a value, a blank or tab, the comma, or a
// line-end byte (CR, LF). The blanks and the line-end bytes are the bytes between values.
enum freebyte : std::uint8_t { freevalue = 0, freeblank = 1, freecomma = 2, freelineend = 3 };
inline constexpr std::array<std::uint8_t, 256> freebytes = [] {
  std::array<std::uint8_t, 256> kinds{};
  kinds[static_cast<unsigned char>(' ')] = freeblank;
  kinds[static_cast<unsigned char>('\t')] = freeblank;
  kinds[static_cast<unsigned char>(',')] = freecomma;
  kinds[static_cast<unsigned char>('\r')] = freelineend;
  kinds[static_cast<unsigned char>('\n')] = freelineend;
  return kinds;
}();

// The kind of byte c.
inline freebyte freekind(char c) { return static_cast<freebyte>(freebytes[static_cast<unsigned char>(c)]); }

// Blank, tab, CR and LF: the bytes between values.
inline bool isfreeblank(char c) {
  const freebyte k = freekind(c);
  return k == freeblank || k == freelineend;
}

// The bytes that end a value: the blanks and the comma.
inline bool isfreeseparator(char c) { return freebytes[static_cast<unsigned char>(c)] != 0; }

// The end of the value that starts at p: the first separator at or after p, or end.
inline const char* freevalueend(const char* p, const char* end) {
  while (p != end && !isfreeseparator(*p)) ++p;
  return p;
}

// True for the bytes that end a line: LF and CR (a CR LF pair is one line end).
inline bool islineend(char c) { return c == '\n' || c == '\r'; }

// The byte after the line end at p (after the LF of a CR LF pair).
inline const char* pastlineend(const char* p, const char* end) {
  return *p == '\r' && p + 1 != end && p[1] == '\n' ? p + 2 : p + 1;
}

// The byte after the first line end at or after p (after the LF of a CR LF pair), or end when
// there is none. A CR that is the last byte before end ends its line on its own: the text
// given is cut so that no CR LF pair is split (nextblock).
inline const char* afterlineend(const char* p, const char* end) {
  while (p != end && !islineend(*p)) ++p;
  return p == end ? end : pastlineend(p, end);
}

// The number of line ends in [p, end), a CR LF pair counting once (the text given holds no
// split pair: a CR that is its last byte is a line end of its own).
inline std::int64_t countlineends(const char* p, const char* end) {
  std::int64_t n = 0;
  for (; p != end; ++p)
    n += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
  return n;
}

// True when the rest of the line from p (up to its line end or end) holds a further value:
// commas there stand for no value (the empty last fields of a spreadsheet row).
inline bool valueleftonline(const char* p, const char* end) {
  for (; p != end && !islineend(*p); ++p)
    if (freekind(*p) == freevalue) return true;
  return false;
}

// Passes the rest of the line from p, where a record's last value has just been read
// (aftercomma as the read left it; lastcomma when that value was an empty one, given by a
// comma), up to its line end or end, and adds to fields the further fields the line holds as
// a spreadsheet counts them: each value, each comma that stands for an empty value, and a
// comma that ends the line. pastvalue tells whether a value stands among them (empty fields
// alone, the unused columns of a spreadsheet row, hold none). Returns where it stopped.
inline const char* passrestofline(const char* p, const char* end, bool aftercomma, bool lastcomma,
                                  std::int32_t& fields, bool& pastvalue) {
  // Blanks and values alone, the usual rest of a line, in one loop: a value begins where a
  // value byte follows a blank (the record's last value ended at p).
  const std::int32_t before = fields;
  unsigned previous = freeblank;
  for (; p != end; ++p) {
    const unsigned kind = freebytes[static_cast<unsigned char>(*p)];
    if (kind >= freecomma) break;
    fields += static_cast<std::int32_t>(kind == freevalue && previous == freeblank);
    previous = kind;
  }
  pastvalue = fields != before;
  if (p == end || *p != ',') {
    // An empty last value, given by a comma, with blanks alone after it ends the line with a
    // comma.
    fields += static_cast<std::int32_t>(lastcomma && !pastvalue);
    return p;
  }
  if (pastvalue) {
    aftercomma = false;
    lastcomma = false;
  }
  for (; p != end; ++p) {
    const freebyte kind = freekind(*p);
    if (kind == freelineend) break;
    if (kind == freeblank) continue;
    if (kind == freecomma) {
      fields += aftercomma;
      aftercomma = true;
      lastcomma = true;
    } else {
      ++fields;
      p = freevalueend(p, end) - 1;
      aftercomma = false;
      lastcomma = false;
      pastvalue = true;
    }
  }
  fields += lastcomma;
  return p;
}

// The first byte at or after p that is no blank (so the start of the first line that holds a
// value or a comma), or end.
inline const char* firstnonblank(const char* p, const char* end) {
  while (p != end && isfreeblank(*p)) ++p;
  return p;
}

// The number of values, up to limit, that the line beginning at p (up to its line end or
// end) gives a record that starts at the line: each value and each comma that stands for an
// empty value counts.
inline std::int32_t valuesonline(const char* p, const char* end, std::int32_t limit) {
  std::int32_t n = 0;
  bool aftercomma = true;
  while (p != end && !islineend(*p) && n < limit) {
    const char c = *p;
    if (c == ' ' || c == '\t') {
      ++p;
    } else if (c == ',') {
      ++p;
      if (aftercomma)
        ++n;
      else
        aftercomma = true;
    } else {
      p = freevalueend(p, end);
      aftercomma = false;
      ++n;
    }
  }
  return n;
}

// Reals up to this length are rounded by from_chars; longer ones (hundreds of digits or a
// long exponent) by the rules of readreal.
constexpr std::ptrdiff_t shortreal = 64;

// A value of an input file read as an integer or a real by the rules of readinteger and
// readreal, but whole: a slash, which may end a value in the instruction language, is no
// part and no end of a number here, so a value that holds one ('2/9', '43.9/2', '/') is
// unreadable, never read as the number before it.
inline numread readvalueinteger(std::string_view value, std::int32_t& v) {
  return value.find('/') == std::string_view::npos ? readinteger(value, v) : numread::bad;
}
inline numread readvaluereal(std::string_view value, float& v) {
  return value.find('/') == std::string_view::npos ? readreal(value, v) : numread::bad;
}

// Reads the integer value that starts at p (no blank, no comma) as readvalueinteger reads
// the value; returns the value's end. An optional minus sign and one to ten digits within 32
// bits are read here (a loop of its own: from_chars took three times the instructions).
inline const char* readintegerat(const char* p, const char* end, std::int32_t& v, numread& got) {
  const bool negative = *p == '-';
  const char* const digits = negative ? p + 1 : p;
  const char* const last = end - digits > 10 ? digits + 10 : end;
  const char* q = digits;
  std::uint64_t m = 0;
  for (; q != last && static_cast<unsigned char>(*q - '0') < 10; ++q) m = 10 * m + static_cast<std::uint64_t>(*q - '0');
  if (q != digits && (q == end || isfreeseparator(*q)) && m <= (negative ? 2147483648u : 2147483647u)) {
    v = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m));
    got = numread::value;
    return q;
  }
  const char* const valueend = freevalueend(p, end);
  got = readvalueinteger(std::string_view(p, static_cast<std::size_t>(valueend - p)), v);
  return valueend;
}

// Reads a short plain decimal at p: an optional minus sign, at most nine digits with an
// optional decimal point among or after them (at least one digit), up to a separator or
// end, whose digits read as an integer m of at most 2^24. Then m and the power of ten of
// its decimals are 32-bit reals exactly, and their one correctly rounded quotient is the
// decimal text rounded once to a 32-bit real. Returns the value's end, or nullptr (v
// unchanged) for any other text.
inline const char* readshortdecimal(const char* p, const char* end, float& v) {
  static constexpr float powersoften[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
  const bool negative = *p == '-';
  const char* q = negative ? p + 1 : p;
  std::uint32_t m = 0;
  int ndigits = 0;
  int decimals = -1;  // digits after the point; -1 before the point
  for (; q != end; ++q) {
    const char c = *q;
    if (c >= '0' && c <= '9') {
      if (++ndigits > 9) return nullptr;
      m = 10 * m + static_cast<std::uint32_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (ndigits == 0 || m > (std::uint32_t{1} << 24) || (q != end && !isfreeseparator(*q))) return nullptr;
  const float quotient = static_cast<float>(m) / powersoften[decimals > 0 ? decimals : 0];
  v = negative ? -quotient : quotient;
  return q;
}

// Reads the real value that starts at p (no blank, no comma) as readvaluereal reads the
// value; returns the value's end. Only values shorter than shortreal are taken by from_chars.
inline const char* readrealat(const char* p, const char* end, float& v, numread& got) {
  if (const char* stop = readshortdecimal(p, end, v)) {
    got = numread::value;
    return stop;
  }
  const char* digit = *p == '-' ? p + 1 : p;
  if (digit != end && ((*digit >= '0' && *digit <= '9') || *digit == '.')) {
    const auto [stop, error] = std::from_chars(p, end, v, std::chars_format::general);
    if (error == std::errc() && (stop == end || isfreeseparator(*stop)) && stop - p < shortreal) {
      got = numread::value;
      return stop;
    }
  }
  const char* const valueend = freevalueend(p, end);
  got = readvaluereal(std::string_view(p, static_cast<std::size_t>(valueend - p)), v);
  return valueend;
}

// Reads records of nvalues values from [p, end), going on from state st, and leaves in st
// where the read stands at end; notes in shapes the shape of every record ended (the number
// of values on its line, or the lines it ran over). The sink takes each value and each
// record; lines are given as the line ends of the text before them since the read began:
//   const char* value(std::int32_t k, const char* p, const char* end, const freestate& at):
//     value k (0-based) of the record starts at p, where the read stands as at says (its
//     line at.lines, the record's first line firstlineof(at)); returns its end, or nullptr
//     to stop the read (a fault);
//   bool emptyvalue(std::int32_t k, const freestate& at): value k is empty; false stops the
//     read;
//   bool runon(std::int64_t firstline, std::int64_t lastline, std::int32_t before): the
//     record ran on: its first line held fewer values than it needs, and the line of its last
//     value holds a further value; before of its values stood on the lines firstline to
//     lastline before that one. Called before endrecord; false stops the read;
//   bool endrecord(): the record is complete; false stops the read;
//   void finish(): the read has ended (called by the caller of readrecords).
// With onerecord the read ends after the first record. Returns where the read ended (after
// the line of the last record when a record ended it), or nullptr when the sink stopped it.
template <class Sink>
const char* readrecords(const char* p, const char* end, std::int32_t nvalues, freestate& state, Sink& sink,
                        recordshapes& shapes, bool onerecord) {
  // Copies of the state and of the run of records of one shape, which the sink cannot touch,
  // so that they may stay in registers.
  freestate st = state;
  std::int32_t runvalues = -1;  // the records since the last noted, on lines of runvalues values,
  bool runpast = false;         // with a value past the record's last when runpast
  std::int64_t runcount = 0;
  std::int64_t runline = 0;     // the line of the first of them
  for (;;) {
    freebyte kind = freevalue;
    while (p != end && (kind = freekind(*p)) == freeblank) ++p;
    if (p == end) break;
    if (kind == freevalue) {
      p = sink.value(st.taken, p, end, st);
      if (p == nullptr) break;
      st.aftercomma = false;
    } else if (kind == freecomma) {
      ++p;
      if (!st.aftercomma) {
        st.aftercomma = true;
        continue;
      }
      if (!sink.emptyvalue(st.taken, st)) {
        p = nullptr;
        break;
      }
    } else {
      // Only the line ends between the values of a record and those of blank lines come
      // here; the line end of a record's last line is passed with the rest of that line.
      p = pastlineend(p, end);
      passlineends(st, 1);
      continue;
    }
    if (++st.taken == nvalues) {
      const bool wrapped = st.before > 0;
      if ((wrapped && valueleftonline(p, end) && !sink.runon(st.recordline, st.valueline, st.before)) ||
          !sink.endrecord()) {
        p = nullptr;
        break;
      }
      if (wrapped) {
        noterun(shapes, {runvalues, runpast}, runcount, runline);
        runcount = 0;
        runvalues = -1;
        notewrapped(shapes, st.recordline, st.lines);
        while (p != end && !islineend(*p)) ++p;
      } else {
        std::int32_t fields = nvalues;
        bool pastvalue = false;
        p = passrestofline(p, end, st.aftercomma, kind == freecomma, fields, pastvalue);
        if (fields != runvalues || pastvalue != runpast) {
          noterun(shapes, {runvalues, runpast}, runcount, runline);
          runcount = 0;
          runvalues = fields;
          runpast = pastvalue;
          runline = st.lines;
        }
        ++runcount;
      }
      st.taken = 0;
      st.aftercomma = true;
      st.before = 0;
      if (p != end) {
        p = pastlineend(p, end);
        ++st.lines;
      }
      if (onerecord) break;
    }
  }
  noterun(shapes, {runvalues, runpast}, runcount, runline);
  state = st;
  return p;
}

}  // namespace tvx
