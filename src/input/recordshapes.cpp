// The shapes of a file's records and the run's warnings of them; see recordshapes.h.
#include "input/recordshapes.h"

#include <algorithm>

#include "platform/channels.h"
#include "input/inreader.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// The entry of shapes for lines of values values, made (with its first record and line) when
// there is none yet; beyond mostshapes numbers, the entry of the other numbers.
lineshape& shapeentry(recordshapes& shapes, std::int32_t values, std::int64_t firstrecord, std::int64_t firstline) {
  for (lineshape& s : shapes.oneline)
    if (s.values == values) return s;
  std::size_t exact = 0;
  for (const lineshape& s : shapes.oneline) exact += s.values != otherline;
  if (exact >= mostshapes) {
    if (values != otherline) return shapeentry(shapes, otherline, firstrecord, firstline);
  }
  shapes.oneline.push_back({values, 0, firstrecord, firstline});
  return shapes.oneline.back();
}

// "1 value", "8 values", "3 or 8 values", "3, 8 or 9 values": the numbers of values of the
// records that stand apart, or "other numbers of values" when there are more than four.
std::string numberslisted(std::vector<std::int32_t> values) {
  std::sort(values.begin(), values.end());
  if (values.empty() || values.size() > 4 || values.front() == otherline) return "other numbers of values";
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) text += k + 1 == values.size() ? " or " : ", ";
    text += inttextshort(values[k]);
  }
  return text + (values.size() == 1 && values[0] == 1 ? " value" : " values");
}

// The warning of the records (or lines of IDs) that stand on lines of another number of
// values than the most do; empty when there are none.
std::string valueswarning(const fileshapes& file) {
  const recordshapes& shapes = file.shapes;
  const std::int32_t usual = usualvalues(shapes);
  if (usual == 0) return {};
  std::int64_t differing = 0;
  const lineshape* first = nullptr;
  std::vector<std::int32_t> others;
  bool pastread = false;
  for (const lineshape& s : shapes.oneline) {
    pastread = pastread || s.values > file.needed;
    if (s.values == usual) continue;
    differing += s.records;
    others.push_back(s.values);
    if (first == nullptr || s.firstrecord < first->firstrecord) first = &s;
  }
  if (differing == 0) return {};
  const bool one = differing == 1;
  const bool mixed = others.size() > 1;
  std::string text = "WARNING: " + inttextshort(differing) + " of the " + inttextshort(shapes.records) +
                     (file.idlines ? " lines of IDs of " : " records of ") + file.file + " ";
  if (file.idlines) {
    text += std::string(one ? "holds " : "hold ") + numberslisted(others) + ", where the others hold " +
            inttextshort(usual);
    if (file.pastlastid) text += "; the values past the last counted ID are not read";
    text += "; the first is line " + inttextshort(first->firstline + 1);
  } else {
    text += std::string(one ? "stands on a line of " : "stand on lines of ") + numberslisted(others) +
            ", where the others' lines hold " + inttextshort(usual) + " and a record needs " +
            inttextshort(file.needed);
    if (pastread) text += "; the values past a record's last are not read";
    text += "; the first is " + recordnamed(first->firstrecord, {first->firstline + 1, first->firstline + 1});
  }
  if (mixed && first->values != otherline) text += ", on a line of " + numberslisted({first->values});
  return text;
}

// The warning of the records that run over more than one line; empty when there are none.
std::string wrappedwarning(const fileshapes& file) {
  const recordshapes& shapes = file.shapes;
  if (shapes.wrapped == 0) return {};
  const bool one = shapes.wrapped == 1;
  return "WARNING: " + inttextshort(shapes.wrapped) + " of the " + inttextshort(shapes.records) + " records of " +
         file.file + (one ? " is wrapped" : " are wrapped") + " over more than one line, where a record needs " +
         inttextshort(file.needed) + " values; " + (one ? "it is" : "they are") + " read whole; the first is " +
         recordnamed(shapes.firstwrapped, {shapes.wrappedfrom + 1, shapes.wrappedto + 1});
}

}  // namespace

void noterun(recordshapes& shapes, std::int32_t values, std::int64_t count, std::int64_t firstline) {
  if (count == 0) return;
  shapeentry(shapes, values, shapes.records + 1, firstline).records += count;
  shapes.records += count;
}

void notewrapped(recordshapes& shapes, std::int64_t from, std::int64_t to) {
  ++shapes.records;
  if (shapes.wrapped++ == 0) {
    shapes.firstwrapped = shapes.records;
    shapes.wrappedfrom = from;
    shapes.wrappedto = to;
  }
}

void addshapes(recordshapes& file, const recordshapes& part, std::int64_t lineoffset) {
  for (const lineshape& s : part.oneline)
    shapeentry(file, s.values, file.records + s.firstrecord, lineoffset + s.firstline).records += s.records;
  if (file.wrapped == 0 && part.wrapped > 0) {
    file.firstwrapped = file.records + part.firstwrapped;
    file.wrappedfrom = lineoffset + part.wrappedfrom;
    file.wrappedto = lineoffset + part.wrappedto;
  }
  file.wrapped += part.wrapped;
  file.records += part.records;
}

void clearshapes(recordshapes& shapes) {
  shapes.records = 0;
  shapes.oneline.clear();
  shapes.wrapped = 0;
  shapes.firstwrapped = 0;
  shapes.wrappedfrom = 0;
  shapes.wrappedto = 0;
}

std::int32_t usualvalues(const recordshapes& shapes) {
  const lineshape* most = nullptr;
  for (const lineshape& s : shapes.oneline)
    if (s.values != otherline && (most == nullptr || s.records > most->records)) most = &s;
  return most == nullptr ? 0 : most->values;
}

std::vector<std::string> shapewarnings(const fileshapes& file) {
  std::vector<std::string> warnings;
  for (std::string text : {valueswarning(file), wrappedwarning(file)})
    if (!text.empty()) warnings.push_back(std::move(text));
  return warnings;
}

void warnshapes(const fileshapes& file) {
  for (const std::string& warning : shapewarnings(file)) {
    io::writefree(io::unit_screen, {warning});
    io::writefree(io::unit_warn, {warning});
  }
}

}  // namespace tvx
