// The instruction file store; see store.h.
//
// The file is read once into memory. sizestore and fillstore walk that one copy with the
// same rules, so the second walk finds exactly the lines and characters the first counted.
#include "instruction/store.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/infiles.h"
#include "platform/stops.h"
#include "instruction/inputerror.h"

namespace tvx {

namespace {

// Takes the physical line that starts at pos out of text and moves pos past its line feed.
// A carriage return right before the line feed is not part of the line; of a longer line
// only the first maxlinelength characters are kept. Returns false at the end of the text.
bool nextphysicalline(std::string_view text, std::size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
  std::size_t stop = end == std::string_view::npos ? text.size() : end;
  if (end != std::string_view::npos && stop > pos && text[stop - 1] == '\r') --stop;
  std::size_t len = stop - pos;
  if (len > static_cast<std::size_t>(maxlinelength)) len = maxlinelength;
  line.assign(text.substr(pos, len));
  pos = next;
  return true;
}

}  // namespace

std::string readinstructiontext(std::string_view infile) {
  std::FILE* f = openinput("instruction file", infile);
  std::string text;
  // Read straight into the text, 64 KiB at a time: a buffer of that size on the stack would
  // not fit a small stack limit (ulimit -s).
  constexpr std::size_t step = std::size_t{1} << 16;
  std::size_t got;
  do {
    const std::size_t had = text.size();
    text.resize(had + step);
    got = std::fread(text.data() + had, 1, step, f);
    text.resize(had + got);
  } while (got > 0);
  // A read that fails (a directory, a device error) would otherwise leave a cut or empty
  // instruction file that reads as a different one.
  if (std::ferror(f)) {
    const int err = errno;
    std::fclose(f);
    iofailfile("read", "instruction file", filenameof(infile), err);
  }
  std::fclose(f);
  // A UTF-8 byte-order mark at the start is no part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // A file saved as UTF-16 would otherwise be read as words split at its NUL bytes.
  const std::string title = "cannot read instruction file '" + filenameof(infile) + "': ";
  if (utf16mark(text)) iofail(title + std::string(beginsutf16));
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n') + 1;
    iofail(title + "line " + std::to_string(line) + " " + std::string(holdsnul));
  }
  return text;
}

cleanedline cleanphysicalline(std::string& line) {
  for (char& c : line)
    if (c == '\t') c = ' ';
  std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string::npos) {
    line.assign(line.size(), ' ');
    return {0, true};
  }
  if (lead > 0) {
    line.erase(0, lead);
    line.append(lead, ' ');
  }
  std::size_t length = line.find_last_not_of(' ') + 1;

  std::size_t hash = line.find('#');
  if (hash != std::string::npos) {
    length = hash;
    while (length > 0 && line[length - 1] == ' ') --length;
  }

  cleanedline cleaned{static_cast<std::int32_t>(length), true};
  std::size_t amp = line.find('&');
  if (amp != std::string::npos && amp < length) cleaned = {static_cast<std::int32_t>(amp), false};
  return cleaned;
}

namespace {

// Walks the cleaned pieces of the physical lines of a file text in order: the same walk sizes
// the store and fills it, so both find exactly the same lines and characters.
struct piecewalk {
  std::string_view filetext;
  std::size_t pos = 0;
  bool isnotcontinuation = true;  // the previous piece was complete
  std::int32_t currentline = 0;   // logical line of the last piece
};

// The next piece that holds characters: line holds it in its first length positions, and
// startsline tells whether it begins a new logical line. False at the end of the text.
bool nextpiece(piecewalk& walk, std::string& line, std::int32_t& length, bool& startsline) {
  while (nextphysicalline(walk.filetext, walk.pos, line)) {
    const cleanedline cleaned = cleanphysicalline(line);
    length = cleaned.length;
    if (length == 0) continue;
    startsline = walk.isnotcontinuation;
    if (startsline) ++walk.currentline;
    walk.isnotcontinuation = cleaned.complete;
    return true;
  }
  return false;
}

}  // namespace

void sizestore(std::string_view filetext, instructionstore& store) {
  piecewalk walk{filetext};
  std::int64_t isize = 0;
  std::string current;  // the logical line being built, kept only to report one that is too long
  std::string line;
  std::int32_t length = 0;
  bool startsline = false;
  while (nextpiece(walk, line, length, startsline)) {
    if (startsline) current.clear();
    current.append(line, 0, length);
    if (static_cast<std::int32_t>(current.size()) > maxlinelength)
      reportinputerror("Logical line too long: at most 500 characters are allowed", "",
             current.substr(0, maxlinelength), walk.currentline);
    isize += length;
    if (isize > INT32_MAX) iofail("instruction file too large: its logical lines exceed 2147483647 characters");
  }
  store.nlines = walk.currentline;
  store.startpos.assign(static_cast<std::size_t>(walk.currentline) + 2, 0);
  store.data.assign(static_cast<std::size_t>(isize), '\0');
}

void fillstore(std::string_view filetext, instructionstore& store) {
  piecewalk walk{filetext};
  std::size_t isize = 0;
  std::string line;
  std::int32_t length = 0;
  bool startsline = false;
  while (nextpiece(walk, line, length, startsline)) {
    if (startsline) {
      if (walk.currentline > store.nlines) internalerror("instruction file has more lines than counted");
      store.startpos[walk.currentline] = static_cast<std::int32_t>(isize);
    }
    if (isize + length > store.data.size())
      internalerror("instruction file has more characters than counted");
    store.data.replace(isize, length, line, 0, length);
    isize += length;
  }
  if (walk.currentline != store.nlines || isize != store.data.size())
    internalerror("instruction file has fewer lines or characters than counted");
  store.startpos[walk.currentline + 1] = static_cast<std::int32_t>(isize);
}

std::string_view linetext(const instructionstore& store, std::int32_t iline) {
  if (iline < 1 || iline > store.nlines)
    internalerror("logical line " + std::to_string(iline) + " outside the instruction file");
  std::int32_t start = store.startpos[iline];
  return std::string_view(store.data).substr(start, store.startpos[iline + 1] - start);
}

void overwritestart(std::string& fixed, std::string_view text, std::int32_t n) {
  if (n <= 0) return;
  std::size_t count = static_cast<std::size_t>(n);
  if (count > fixed.size()) count = fixed.size();
  if (count > text.size()) count = text.size();
  fixed.replace(0, count, text.substr(0, count));
}

}  // namespace tvx
