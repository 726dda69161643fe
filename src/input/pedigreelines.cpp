// The lines of pedigree records; see pedigreelines.h.
#include "input/pedigreelines.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/freeformat.h"
#include "input/inreader.h"

namespace tvx {

namespace {

constexpr std::size_t lookupblock = std::size_t{4} << 20;  // bytes read at a time

// Takes the records of the file read again (a sink of readrecords, freeformat.h): counts the
// records and notes the line of each record asked for, and the values of that line. Stops
// the read at a value that is no integer (where the first step stopped, or the file has
// changed).
struct linesink {
  std::vector<namedrecord*> wanted;  // the records asked for, by number
  std::size_t next = 0;              // the first of them not reached yet
  bool same = true;                  // each reached holds the values the first step read
  std::int64_t nrecords = 0;         // records ended so far
  std::int64_t firstline = 0;        // the line of the record under way, from 1
  std::int32_t linevalues = 0;       // when it is asked for: the values of its line (0: it runs
                                     // over more than one line)
  std::int32_t values[3] = {0, 0, 0};

  const char* value(std::int32_t k, const char* p, const char* end, const freestate& at) {
    if (k == 0) firstline = at.lines + 1;
    numread got;
    const char* const stop = readintegerat(p, end, values[k], got);
    if (got != numread::value) return nullptr;
    if (k == 2 && next < wanted.size() && wanted[next]->number == nrecords + 1) {
      // The record's three values and the further fields of its line, as the shapes count them.
      linevalues = 0;
      if (at.before == 0) {
        linevalues = 3;
        bool pastvalue = false;
        passrestofline(stop, end, false, false, linevalues, pastvalue);
      }
    }
    return stop;
  }

  bool emptyvalue(std::int32_t, const freestate&) { return false; }

  bool runon(std::int64_t, std::int64_t, std::int32_t) { return false; }

  bool endrecord() {
    ++nrecords;
    for (; next < wanted.size() && wanted[next]->number == nrecords; ++next) {
      const pedrecord& rec = wanted[next]->rec;
      same = same && rec.animal == values[0] && rec.sire == values[1] && rec.dam == values[2];
      wanted[next]->line = firstline;
      wanted[next]->values = linevalues;
    }
    return true;
  }

  void finish() {}
};

// True when the file name names a regular file, which can be read a second time.
bool regularfile(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::int32_t findrecordlines(const std::string& name, std::vector<namedrecord>& records) {
  for (namedrecord& r : records) {
    r.line = 0;
    r.values = 0;
  }
  // A pipe is not opened again: its writer has gone, and an open would wait for another.
  if (records.empty() || !regularfile(name)) return 0;
  linesink sink;
  recordshapes shapes;
  try {
    for (namedrecord& r : records) sink.wanted.push_back(&r);
    std::sort(sink.wanted.begin(), sink.wanted.end(),
              [](const namedrecord* a, const namedrecord* b) { return a->number < b->number; });
    // The read fails as the first step's would (a file that has gone or cannot be read): that
    // failure is not the run's, whose message is the broken pedigree's.
    inreader file;
    inopen(file, "pedigree file", name);
    if (!file.sized) return 0;
    skipbyteordermark(file);
    freestate state;
    std::string_view block;
    while (nextblock(file, lookupblock, block))
      if (readrecords(block.data(), block.data() + block.size(), 3, state, sink, shapes, false) == nullptr) break;
  } catch (const runstop&) {
  } catch (const std::bad_alloc&) {
  }
  if (sink.next == sink.wanted.size() && sink.same) return usualvalues(shapes);
  for (namedrecord& r : records) {
    r.line = 0;
    r.values = 0;
  }
  return 0;
}

std::string unlikeline(const namedrecord& record, std::int32_t usual) {
  if (record.values == 0 || usual == 0 || record.values == usual) return {};
  return "; its line holds " + inttextshort(record.values) + " values where the others hold " + inttextshort(usual) +
         ": look at it first for " + (record.values < usual ? "a value left out" : "a value split in two or added");
}

}  // namespace tvx
