// Buffered reading of the input files; see inreader.h.
#include "input/inreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/infiles.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/freeformat.h"

namespace tvx {

namespace {

constexpr std::size_t blocksize = std::size_t{4} << 20;
constexpr std::size_t smallblocksize = std::size_t{64} << 10;

// The first block nextblock reads from a pipe; each further one doubles the last up to the
// size asked for, so that a short input takes little memory.
constexpr std::size_t firstblock = std::size_t{64} << 10;

// Gives the block room for at least size bytes, keeping the bytes it holds. Memory that
// cannot be had is the memory failure.
void growblock(inreader& r, std::size_t size) {
  if (size <= r.size) return;
  try {
    std::unique_ptr<char[]> bigger(new char[size]);
    if (r.end > 0) std::memcpy(bigger.get(), r.buf.get(), r.end);
    r.buf = std::move(bigger);
    r.size = size;
  } catch (const std::bad_alloc&) {
    outofmemory("a line of the " + r.role);
  }
}

// The heading of the README's section on a spreadsheet's export, which the message of a value
// with a semicolon points to (keep in step with README.md).
constexpr std::string_view spreadsheetexport = "A spreadsheet's export";

// Counts the line end that the byte c passed by a free-format read may be: an LF (unless it
// ends a CR LF pair) or a CR.
void passbyte(inreader& r, char c) {
  if (c == '\n' ? !r.aftercr : c == '\r') ++r.lineends;
  r.aftercr = c == '\r';
}

// Moves buf[keep, end) to the front of the block.
void dropfront(inreader& r, std::size_t keep) {
  if (keep == 0) return;
  std::memmove(r.buf.get(), r.buf.get() + keep, r.end - keep);
  r.end -= keep;
  r.pos -= keep;
}

// Reads bytes behind buf[0, end) until the block holds limit bytes (at most its room) or the
// file ends. Returns false when no byte was read. A read error is an input/output failure.
bool readmore(inreader& r, std::size_t limit) {
  limit = std::min(limit, r.size);
  if (r.ateof || r.end >= limit) return false;
  const std::size_t want = limit - r.end;
  const std::size_t got = std::fread(r.buf.get() + r.end, 1, want, r.file.get());
  if (got < want) {
    if (std::ferror(r.file.get())) infail(r, std::strerror(errno));
    r.ateof = true;
  }
  r.end += got;
  return got > 0;
}

// Keeps buf[keep, end) at the front of the block and reads more bytes behind it, growing
// the block when it is full. Returns false when the file holds no more bytes. A read error
// is an input/output failure.
bool refill(inreader& r, std::size_t keep) {
  if (r.ateof) return false;
  dropfront(r, keep);
  if (r.size < r.blockbytes)
    growblock(r, r.blockbytes);
  else if (r.end == r.size)
    growblock(r, 2 * r.size);
  return readmore(r, r.size);
}

}  // namespace

void inopen(inreader& r, std::string_view role, std::string_view field, std::string_view readas) {
  inclose(r);
  r.role = std::string(role);
  r.name = filenameof(field);
  r.readas = std::string(readas);
  r.file.reset(openinput(role, field, readas));
  std::setvbuf(r.file.get(), nullptr, _IONBF, 0);  // the blocks are our own buffer
  // A regular file smaller than a block is read into a block of its own size (one byte more,
  // so that the read that finds its end needs no larger block), not a whole block; at least
  // a small block, so that a file that grows after it is opened is still read in large parts.
  r.blockbytes = blocksize;
  struct stat st {};
  r.sized = ::fstat(::fileno(r.file.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  r.filebytes = r.sized ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (r.sized && r.filebytes < blocksize)
    r.blockbytes = std::max(static_cast<std::size_t>(r.filebytes) + 1, smallblocksize);
  r.pos = 0;
  r.end = 0;
  r.ateof = false;
  r.aftercomma = true;
  r.lineends = 0;
  r.aftercr = false;
}

void skipbyteordermark(inreader& r) {
  static constexpr char bom[] = "\xEF\xBB\xBF";
  if (r.pos != 0) internalerror("byte-order mark looked for after reading the " + r.role);
  growblock(r, 3);
  while (r.end < 3 && readmore(r, 3)) {
  }
  if (r.end >= 3 && std::memcmp(r.buf.get(), bom, 3) == 0) r.pos = 3;
  if (utf16mark(std::string_view(r.buf.get(), r.end))) infail(r, beginsutf16);
}

void inclose(inreader& r) {
  r.file.reset();
  r.buf.reset();
  r.size = 0;
  r.pos = 0;
  r.end = 0;
  r.ateof = false;
}

bool nextvalue(inreader& r, std::string_view& value) {
  for (;;) {
    if (r.pos == r.end && !refill(r, r.pos)) return false;
    char c = r.buf[r.pos];
    if (isfreeblank(c)) {
      ++r.pos;
      passbyte(r, c);
    } else if (c == ',') {
      ++r.pos;
      r.aftercr = false;
      if (r.aftercomma) {
        value = std::string_view();
        return true;
      }
      r.aftercomma = true;
    } else {
      break;
    }
  }
  std::size_t start = r.pos;
  std::size_t i = r.pos + 1;
  for (;;) {
    while (i < r.end && !isfreeseparator(r.buf[i])) ++i;
    if (i < r.end) break;
    // The value runs to the end of the block: keep it and read on.
    std::size_t offset = i - start;
    r.pos = start;
    bool more = refill(r, start);
    start = r.pos;
    i = start + offset;
    if (!more) break;
  }
  value = std::string_view(r.buf.get() + start, i - start);
  r.pos = i;
  r.aftercomma = false;
  r.aftercr = false;
  return true;
}

void endrecord(inreader& r) {
  r.aftercomma = true;
  for (;;) {
    if (r.pos == r.end && !refill(r, r.pos)) return;
    while (r.pos < r.end && !islineend(r.buf[r.pos])) ++r.pos;
    if (r.pos == r.end) continue;
    const bool cr = r.buf[r.pos++] == '\r';
    ++r.lineends;
    r.aftercr = cr;
    // The LF of a CR LF pair may stand in the next block.
    if (cr && (r.pos < r.end || refill(r, r.pos)) && r.buf[r.pos] == '\n') {
      ++r.pos;
      r.aftercr = false;
    }
    return;
  }
}

std::int64_t valuesleftonline(inreader& r) {
  bool aftercomma = r.aftercomma;
  bool invalue = false;
  std::int64_t n = 0;
  for (std::size_t ahead = 0;; ++ahead) {
    // Where the line goes on past the block, the bytes not taken are kept and more are read.
    if (r.pos + ahead == r.end && !refill(r, r.pos)) return n;
    const freebyte kind = freekind(r.buf[r.pos + ahead]);
    if (kind == freelineend) return n;
    if (kind == freevalue) {
      n += !invalue;
      invalue = true;
      aftercomma = false;
      continue;
    }
    invalue = false;
    if (kind == freecomma) {
      n += aftercomma;
      aftercomma = true;
    }
  }
}

bool valuefollows(inreader& r) {
  for (;;) {
    // The bytes passed over are not kept, so a long tail takes no more than a block.
    if (r.pos == r.end && !refill(r, r.pos)) return false;
    const char c = r.buf[r.pos];
    if (freekind(c) == freevalue) return true;
    ++r.pos;
    passbyte(r, c);
  }
}

bool nextblock(inreader& r, std::size_t blockbytes, std::string_view& block) {
  dropfront(r, r.pos);
  // A regular file takes its block at once: a small one a block of its own size, any other
  // the whole size asked for. Each block of some megabytes freed on the way (or one of about
  // the file's size) would raise the size below which the allocator keeps freed memory in
  // the process, and the later steps would peak higher. A pipe starts small and doubles.
  const std::uint64_t grown = !r.sized                 ? 2 * std::uint64_t{r.size}
                              : r.filebytes < blocksize ? r.filebytes + 1
                                                        : blockbytes;
  std::size_t want = static_cast<std::size_t>(
      std::max<std::uint64_t>(std::min<std::uint64_t>(blockbytes, std::max<std::uint64_t>(firstblock, grown)), 1));
  std::size_t searched = 0;  // buf[0, searched) holds no line end
  for (;;) {
    growblock(r, want);
    readmore(r, want);
    if (r.end == 0) return false;
    // The last line end, but not a CR in the last byte before more of the file: the LF of
    // its pair may follow, and a block never ends between the two.
    const char* const first = r.buf.get();
    const char* const filled = first + r.end;
    const char* last = nullptr;
    for (const char* p = filled; p > first + searched; --p)
      if (p[-1] == '\n' || (p[-1] == '\r' && (p != filled || r.ateof))) {
        last = p;
        break;
      }
    if (last != nullptr || r.ateof) {
      r.pos = last != nullptr ? static_cast<std::size_t>(last - first) : r.end;
      block = std::string_view(first, r.pos);
      return true;
    }
    // A line longer than the block: read on into a larger one (a CR passed over at its end
    // is looked at again).
    searched = r.buf[r.end - 1] == '\r' ? r.end - 1 : r.end;
    want = 2 * std::max(want, r.end);
  }
}

bool nextbytes(inreader& r, void* out, std::size_t n) {
  char* dest = static_cast<char*>(out);
  while (n > 0) {
    if (r.pos == r.end && !refill(r, r.pos)) return false;
    std::size_t take = std::min(n, r.end - r.pos);
    std::memcpy(dest, r.buf.get() + r.pos, take);
    r.pos += take;
    dest += take;
    n -= take;
  }
  return true;
}

bool nextint32le(inreader& r, std::int32_t& v) {
  unsigned char b[4];
  if (!nextbytes(r, b, 4)) return false;
  std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                    static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  v = static_cast<std::int32_t>(u);
  return true;
}

std::string filetitle(const inreader& r) { return r.role + " '" + r.name + "'" + r.readas; }

void infail(const inreader& r, std::string_view why) {
  iofail("cannot read " + filetitle(r) + ": " + std::string(why));
}

std::string recordnamed(std::int64_t irec, recordlines lines) {
  std::string text = "record " + inttextshort(irec);
  if (lines.first <= 0) return text;
  if (lines.last <= lines.first) return text + " (line " + inttextshort(lines.first) + ")";
  return text + " (lines " + inttextshort(lines.first) + "-" + inttextshort(lines.last) + ")";
}

valueshown showvalue(std::string_view text) {
  valueshown shown{quotedvalue(text)};
  shown.empty = text.empty();
  shown.nul = text.find('\0') != std::string_view::npos;
  shown.semicolon = text.find(';') != std::string_view::npos;
  const std::size_t first = text.find_first_not_of("\"'");
  if (first != std::string_view::npos) {
    const auto c = static_cast<unsigned char>(text[first]);
    // A byte above 127 begins a letter of UTF-8 (or of a one-byte code page).
    shown.word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
  }
  return shown;
}

void unreadablevalue(const inreader& r, std::int64_t irec, recordlines lines, const valueshown& shown,
                     std::string_view at, bool firstread) {
  const std::string record = recordnamed(irec, lines);
  if (shown.nul) infail(r, record + " " + std::string(holdsnul));
  if (shown.empty) infail(r, record + " holds an empty value" + std::string(at));
  std::string why = record + " holds the unreadable value '" + shown.quoted + "'" + std::string(at);
  if (firstread && shown.word && irec == 1 && lines.first > 0 && lines.last == lines.first)
    why += "; a header row is not read: if line " + inttextshort(lines.first) + " is one, remove it";
  if (shown.semicolon)
    why += "; semicolons do not separate values (blanks, tabs or commas do): see \"" + std::string(spreadsheetexport) +
           "\" in the README";
  infail(r, why);
}

void valueoutofrange(const inreader& r, std::int64_t irec, recordlines lines, std::string_view what,
                     std::string_view shown, std::string_view range, std::string_view at) {
  infail(r, recordnamed(irec, lines) + " holds the " + std::string(what) + " '" + std::string(shown) + "'" +
                std::string(at) + ", out of the range " + std::string(range));
}

void recordranon(const inreader& r, std::int64_t irec, recordlines lines, std::int32_t before, std::int32_t nvalues) {
  infail(r, recordnamed(irec, lines) + " holds " + inttextshort(before) + " of the " + inttextshort(nvalues) +
                " values a record needs");
}

void recordcutshort(const inreader& r, std::int64_t irec, recordlines lines, std::int32_t taken,
                    std::int32_t nvalues) {
  infail(r, "the file ends inside " + recordnamed(irec, lines) + ", after " + inttextshort(taken) + " of its " +
                inttextshort(nvalues) + " values");
}

}  // namespace tvx
