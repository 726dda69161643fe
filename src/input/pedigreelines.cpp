// The lines of pedigree records; see pedigreelines.h.
#include "input/pedigreelines.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/stops.h"
#include "input/freeformat.h"
#include "input/inreader.h"

namespace tvx {

namespace {

constexpr std::size_t lookupblock = std::size_t{4} << 20;  // bytes read at a time

// Takes the records of the file read again (a sink of readrecords, freeformat.h): counts the
// records and notes the line of each record asked for. Stops the read after the last of
// them, or at a value that is no integer (the file has changed).
struct linesink {
  std::vector<namedrecord*> wanted;  // the records asked for, by number
  std::size_t next = 0;              // the first of them not reached yet
  bool same = true;                  // each reached holds the values the first step read
  std::int64_t nrecords = 0;         // records ended so far
  std::int64_t firstline = 0;        // the line of the record under way, from 1
  std::int32_t values[3] = {0, 0, 0};

  const char* value(std::int32_t k, const char* p, const char* end, const freestate& at) {
    if (k == 0) firstline = at.lines + 1;
    numread got;
    const char* const stop = readintegerat(p, end, values[k], got);
    return got == numread::value ? stop : nullptr;
  }

  bool emptyvalue(std::int32_t, const freestate&) { return false; }

  bool runon(std::int64_t, std::int64_t, std::int32_t) { return false; }

  bool endrecord() {
    ++nrecords;
    for (; next < wanted.size() && wanted[next]->number == nrecords; ++next) {
      const pedrecord& rec = wanted[next]->rec;
      same = same && rec.animal == values[0] && rec.sire == values[1] && rec.dam == values[2];
      wanted[next]->line = firstline;
    }
    return next < wanted.size();
  }

  void finish() {}
};

// True when the file name names a regular file, which can be read a second time.
bool regularfile(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void findrecordlines(const std::string& name, std::vector<namedrecord>& records) {
  for (namedrecord& r : records) r.line = 0;
  // A pipe is not opened again: its writer has gone, and an open would wait for another.
  if (records.empty() || !regularfile(name)) return;
  linesink sink;
  try {
    for (namedrecord& r : records) sink.wanted.push_back(&r);
    std::sort(sink.wanted.begin(), sink.wanted.end(),
              [](const namedrecord* a, const namedrecord* b) { return a->number < b->number; });
    // The read fails as the first step's would (a file that has gone or cannot be read): that
    // failure is not the run's, whose message is the broken pedigree's.
    inreader file;
    inopen(file, "pedigree file", name);
    if (!file.sized) return;
    skipbyteordermark(file);
    freestate state;
    recordshapes shapes;
    std::string_view block;
    while (sink.next < sink.wanted.size() && nextblock(file, lookupblock, block))
      if (readrecords(block.data(), block.data() + block.size(), 3, state, sink, shapes, false) == nullptr) break;
  } catch (const runstop&) {
  } catch (const std::bad_alloc&) {
  }
  if (sink.next == sink.wanted.size() && sink.same) return;
  for (namedrecord& r : records) r.line = 0;
}

}  // namespace tvx
