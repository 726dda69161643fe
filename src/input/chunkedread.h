// Free-format text files parsed on several threads, with the outcome of a parse in file
// order: the pedigree, genotype and data files.
//
// The file is read front to back once (a pipe serves) in blocks that end at a line end
// (nextblock), and each block is cut at line ends into chunks that the threads parse at once.
// A record may go on over several lines, so a chunk may begin inside a record; the state at
// its start (freestate) is only known once every chunk before it is parsed. But when the
// first line of a chunk that holds a value holds at least the values of a whole record, every
// record that is under way at the chunk's start ends on that line (a record under way lacks
// at least one value, and a comma at the line's start takes at most one from it), and the
// read stands between records at the start of the next line whatever came before. So the
// threads parse each chunk from its second line on (its body), and one pass in file order
// parses each chunk's first line from the true state before it, and whole only the chunks
// whose first line is shorter than a record. The outcome is that of one front-to-back read:
// the same records in the same order, and the first fault in file order. Lines are counted
// within each part as it is parsed (a message names the line a record began on), and the
// pass in file order adds up the counts of the parts before.
//
// The readers give a walk, which holds what the pass in file order knows (see readchunked).
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stops.h"
#include "platform/workteam.h"
#include "input/freeformat.h"
#include "input/inreader.h"

namespace tvx {

// How a file is cut for parsing on several threads. The run uses the defaults; tests make
// the sizes tiny so that small files are cut into many pieces.
struct chunking {
  std::size_t blockbytes = std::size_t{32} << 20;  // bytes read at a time (a longer line makes a longer block)
  std::size_t chunkbytes = std::size_t{1} << 20;   // bytes one thread parses at a time (whole lines)
};

// One chunk of a block and what the threads made of it.
template <class Sink>
struct chunkpart {
  enum class shape { blank, wholerecordfirst, shortfirst };
  const char* begin = nullptr;      // the chunk: whole lines
  const char* end = nullptr;
  shape form = shape::blank;        // no value at all; a first line with a whole record; a shorter one
  const char* bodybegin = nullptr;  // wholerecordfirst: the line after the first line with a value
  freestate bodyend;                // wholerecordfirst: the state at the chunk's end, its lines
                                    // counted from bodybegin
  std::int64_t blanklines = 0;      // blank: the line ends the chunk holds
  Sink body;                        // wholerecordfirst: what the body gave
  recordshapes shapes;              // wholerecordfirst: the shapes of the body's records
  std::exception_ptr failure;       // what the thread could not do (memory)
};

// Cuts block into chunks of about chunkbytes bytes, each ending at a line end (the last at
// the block's end), into parts[0, n); returns n. parts is grown as needed and its sinks kept.
template <class Sink>
std::size_t cutchunks(std::string_view block, std::size_t chunkbytes, std::vector<chunkpart<Sink>>& parts) {
  const char* p = block.data();
  const char* const end = p + block.size();
  const std::size_t step = chunkbytes > 0 ? chunkbytes : 1;
  std::size_t n = 0;
  while (p != end) {
    const char* cut = static_cast<std::size_t>(end - p) <= step ? end : afterlineend(p + step - 1, end);
    if (n == parts.size()) parts.emplace_back();
    parts[n].begin = p;
    parts[n].end = cut;
    ++n;
    p = cut;
  }
  return n;
}

// What one thread does with a chunk: finds its first line with a value and, when that line
// holds a whole record, parses the lines after it into the part's body sink.
template <class Walk>
void parsebody(Walk& walk, chunkpart<typename Walk::sink>& c, int worker) {
  using part = chunkpart<typename Walk::sink>;
  c.failure = nullptr;
  c.bodybegin = nullptr;
  try {
    const char* const first = firstnonblank(c.begin, c.end);
    if (first == c.end) {
      c.form = part::shape::blank;
      c.blanklines = countlineends(c.begin, c.end);
    } else if (valuesonline(first, c.end, walk.nvalues) < walk.nvalues) {
      c.form = part::shape::shortfirst;
    } else {
      c.form = part::shape::wholerecordfirst;
      c.bodybegin = afterlineend(first, c.end);
      c.bodyend = freestate{};
      clearshapes(c.shapes);
      walk.startbody(c.body, worker, static_cast<std::size_t>(c.end - c.bodybegin));
      readrecords(c.bodybegin, c.end, walk.nvalues, c.bodyend, c.body, c.shapes, false);
      c.body.finish();
    }
  } catch (...) {
    c.failure = std::current_exception();
  }
}

// The pass in file order over the n chunks of a block that the threads have parsed: parses
// the first line of each chunk (or the whole chunk when its first line is shorter than a
// record) from the state before it, and hands the walk every part in file order, with the
// line ends of the file before the part's own count; adds the shapes of the parts' records to
// those of the file.
template <class Walk>
void walkblock(Walk& walk, std::vector<chunkpart<typename Walk::sink>>& parts, std::size_t n, freestate& state,
               recordshapes& shapes, const std::string& role) {
  using part = chunkpart<typename Walk::sink>;
  for (std::size_t j = 0; j < n; ++j) {
    part& c = parts[j];
    if (c.failure) std::rethrow_exception(c.failure);
    if (c.form == part::shape::blank) {
      passlineends(state, c.blanklines);
      continue;
    }
    // A short first line: the whole chunk; else only its first record, up to the body. The
    // carry counts on from the state in file order, so the lines it names, and the records it
    // tallies, are the file's.
    const bool shortfirst = c.form == part::shape::shortfirst;
    walk.startcarry(static_cast<std::size_t>(c.end - c.begin));
    const char* const stop = readrecords(c.begin, c.end, walk.nvalues, state, walk.carry, shapes, !shortfirst);
    walk.carry.finish();
    walk.absorb(walk.carry, 0);
    if (shortfirst) continue;
    if (stop != c.bodybegin || !betweenrecords(state))
      internalerror("a record under way did not end on the first line of a chunk of the " + role);
    const std::int64_t linesbefore = state.lines;
    walk.absorb(c.body, linesbefore);
    addshapes(shapes, c.shapes, linesbefore);
    state = c.bodyend;
    shiftlines(state, linesbefore);
    walk.carryon(c.body, linesbefore);
  }
}

// Reads the file of r from where it stands to its end, parsing the chunks of each block on
// the workers of team, and hands every record to the walk, in file order, as one
// front-to-back read would; leaves the shapes of the file's records in file.shapes (file
// names the file and the values a record needs). A file that ends inside a record is an
// input/output failure, raised after the file's warnings (warnshapes): its lines have been
// read whole, and a line they name may explain the fault. The walk holds:
//   using sink = ...;           the sink (freeformat.h) that takes values and records;
//   std::int32_t nvalues;       the values of one record;
//   sink carry;                 the sink of the pass in file order, which keeps the values of
//                               a record under way from one chunk to the next;
//   void startbody(sink& s, int worker, std::size_t bytes): readies s to parse a body of
//     bytes bytes on worker worker of the team (0..team.size-1), with no results and no
//     record under way (called on several threads at once, each with its own s and worker);
//   void startcarry(std::size_t bytes): readies carry to parse up to bytes bytes, with no
//     results but its record under way;
//   void absorb(sink& s, std::int64_t lines): takes what s parsed as the next part of the
//     file, and raises the fault s stopped at, if any; lines is the number of line ends of
//     the file before the text whose lines s counted (so a line s names is lines + its own);
//   void carryon(const sink& body, std::int64_t lines): carry takes the record under way at
//     body's end, whose lines body counted after lines line ends of the file.
// Memory that cannot be had is the memory failure; the walk raises every other fault.
template <class Walk>
void readchunked(inreader& r, workteam& team, const chunking& sizes, Walk& walk, fileshapes& file) {
  using part = chunkpart<typename Walk::sink>;
  std::vector<part> parts;
  freestate state;  // where the read in file order stands
  recordshapes& shapes = file.shapes;
  clearshapes(shapes);
  std::string_view block;
  while (nextblock(r, sizes.blockbytes, block)) {
    try {
      const std::size_t n = cutchunks(block, sizes.chunkbytes, parts);
      forpieces(team, team.size, n, 1, [&](std::size_t first, std::size_t end, int worker) {
        for (std::size_t j = first; j < end; ++j) parsebody(walk, parts[j], worker);
      });
      walkblock(walk, parts, n, state, shapes, r.role);
    } catch (const std::bad_alloc&) {
      outofmemory("the " + r.role);
    }
  }
  if (state.taken > 0) {
    warnshapes(file);
    recordcutshort(r, shapes.records + 1, {firstlineof(state) + 1, lastlineof(state) + 1}, state.taken, walk.nvalues);
  }
}

}  // namespace tvx
