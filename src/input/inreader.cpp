// Buffered reading of the input files; see inreader.h.
#include "input/inreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/infiles.h"
#include "platform/stops.h"

namespace tvx {

namespace {

constexpr std::size_t blocksize = std::size_t{4} << 20;
constexpr std::size_t smallblocksize = std::size_t{64} << 10;

// Blanks between values: blank, tab, carriage return and line end.
bool isblankchar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end a value: the blanks and the comma.
bool isseparator(char c) { return isblankchar(c) || c == ','; }

// Keeps buf[keep, end) at the front of the block and reads more bytes behind it, growing
// the block when it is full. Returns false when the file holds no more bytes. A read error
// is an input/output failure.
bool refill(inreader& r, std::size_t keep) {
  if (r.ateof) return false;
  if (keep > 0) {
    std::memmove(r.buf.data(), r.buf.data() + keep, r.end - keep);
    r.end -= keep;
    r.pos -= keep;
  }
  if (r.end == r.buf.size()) {
    try {
      r.buf.resize(r.buf.empty() ? blocksize : 2 * r.buf.size());
    } catch (const std::bad_alloc&) {
      outofmemory("a line of the " + r.role);
    }
  }
  std::size_t got = std::fread(r.buf.data() + r.end, 1, r.buf.size() - r.end, r.file.get());
  if (got == 0) {
    if (std::ferror(r.file.get())) infail(r, std::strerror(errno));
    r.ateof = true;
    return false;
  }
  r.end += got;
  return true;
}

}  // namespace

void inopen(inreader& r, std::string_view role, std::string_view field) {
  inclose(r);
  r.role = std::string(role);
  r.name = filenameof(field);
  r.file.reset(openinput(role, field));
  std::setvbuf(r.file.get(), nullptr, _IONBF, 0);  // the blocks are our own buffer
  // A regular file smaller than a block is read into a block of its own size (one byte more,
  // so that the read that finds its end needs no larger block), not a whole block; at least
  // a small block, so that a file that grows after it is opened is still read in large parts.
  struct stat st {};
  if (::fstat(::fileno(r.file.get()), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) < blocksize) {
    r.buf.assign(std::max(static_cast<std::size_t>(st.st_size) + 1, smallblocksize), 0);
  }
  r.pos = 0;
  r.end = 0;
  r.ateof = false;
  r.aftercomma = true;
}

void skipbyteordermark(inreader& r) {
  static constexpr char bom[] = "\xEF\xBB\xBF";
  if (r.pos != 0) internalerror("byte-order mark looked for after reading the " + r.role);
  while (r.end < 3 && refill(r, 0)) {
  }
  if (r.end >= 3 && std::memcmp(r.buf.data(), bom, 3) == 0) r.pos = 3;
}

void inreadwhole(inreader& r, std::string_view role, std::string_view field) {
  inopen(r, role, field);
  // A regular file is read into a block of its own size (one byte more, so that the read
  // that finds its end needs no larger block); a pipe grows the block as it goes.
  struct stat st {};
  if (::fstat(::fileno(r.file.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    try {
      r.buf.resize(static_cast<std::size_t>(st.st_size) + 1);
    } catch (const std::bad_alloc&) {
      outofmemory("the " + r.role);
    }
  }
  skipbyteordermark(r);
  const std::size_t start = r.pos;
  while (refill(r, 0)) {
  }
  r.file.reset();
  r.whole = true;
  r.textstart = start;
  r.pos = start;
}

void inrewind(inreader& r) {
  if (!r.whole) internalerror("rewind of the " + r.role + ", which is not held whole");
  r.pos = r.textstart;
  r.aftercomma = true;
}

void inclose(inreader& r) {
  r.file.reset();
  r.buf.clear();
  r.buf.shrink_to_fit();
  r.pos = 0;
  r.end = 0;
  r.ateof = false;
  r.whole = false;
  r.textstart = 0;
}

bool nextvalue(inreader& r, std::string_view& value) {
  for (;;) {
    if (r.pos == r.end && !refill(r, r.pos)) return false;
    char c = r.buf[r.pos];
    if (isblankchar(c)) {
      ++r.pos;
    } else if (c == ',') {
      ++r.pos;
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
    while (i < r.end && !isseparator(r.buf[i])) ++i;
    if (i < r.end) break;
    // The value runs to the end of the block: keep it and read on.
    std::size_t offset = i - start;
    r.pos = start;
    bool more = refill(r, start);
    start = r.pos;
    i = start + offset;
    if (!more) break;
  }
  value = std::string_view(r.buf.data() + start, i - start);
  r.pos = i;
  r.aftercomma = false;
  return true;
}

void endrecord(inreader& r) {
  r.aftercomma = true;
  for (;;) {
    if (r.pos == r.end && !refill(r, r.pos)) return;
    const void* nl = std::memchr(r.buf.data() + r.pos, '\n', r.end - r.pos);
    if (nl != nullptr) {
      r.pos = static_cast<std::size_t>(static_cast<const char*>(nl) - r.buf.data()) + 1;
      return;
    }
    r.pos = r.end;
  }
}

bool nextbytes(inreader& r, void* out, std::size_t n) {
  char* dest = static_cast<char*>(out);
  while (n > 0) {
    if (r.pos == r.end && !refill(r, r.pos)) return false;
    std::size_t take = std::min(n, r.end - r.pos);
    std::memcpy(dest, r.buf.data() + r.pos, take);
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

void infail(const inreader& r, std::string_view why) {
  iofail("cannot read " + r.role + " '" + r.name + "': " + std::string(why));
}

}  // namespace tvx
