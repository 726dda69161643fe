// The shapes of a file's records and the run's warnings of them; see recordshapes.h.
#include "input/recordshapes.h"

#include <algorithm>

#include "platform/channels.h"
#include "input/inreader.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// The slot of form in a table of mask + 1 slots, to start the search at.
std::size_t slotof(lineform form, std::size_t mask) {
  const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(form.values)} << 1 | std::uint64_t{form.pastvalue};
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Makes the slots of shapes a table of nslots (a power of two) that holds every form of it.
void reindex(recordshapes& shapes, std::size_t nslots) {
  shapes.slots.assign(nslots, 0);
  const std::size_t mask = nslots - 1;
  for (std::size_t k = 0; k < shapes.oneline.size(); ++k) {
    std::size_t s = slotof(shapes.oneline[k].form, mask);
    while (shapes.slots[s] != 0) s = (s + 1) & mask;
    shapes.slots[s] = static_cast<std::uint32_t>(k + 1);
  }
}

// The entry of shapes for lines of form form, made (with its first record and line) when
// there is none yet. A file of thousands of forms finds each in a few steps.
lineshape& shapeentry(recordshapes& shapes, lineform form, std::int64_t firstrecord, std::int64_t firstline) {
  if (2 * (shapes.oneline.size() + 1) > shapes.slots.size())
    reindex(shapes, std::max<std::size_t>(16, 2 * shapes.slots.size()));
  const std::size_t mask = shapes.slots.size() - 1;
  std::size_t s = slotof(form, mask);
  for (; shapes.slots[s] != 0; s = (s + 1) & mask) {
    lineshape& entry = shapes.oneline[shapes.slots[s] - 1];
    if (entry.form.values == form.values && entry.form.pastvalue == form.pastvalue) return entry;
  }
  shapes.oneline.push_back({form, 0, firstrecord, firstline});
  shapes.slots[s] = static_cast<std::uint32_t>(shapes.oneline.size());
  return shapes.oneline.back();
}

// The records on one line by the number of values alone, whether a value stands past the
// record's last or not: one entry per number, in order of the number, each with the first
// of its records.
std::vector<lineshape> byvalues(const recordshapes& shapes) {
  std::vector<lineshape> sorted = shapes.oneline;
  std::sort(sorted.begin(), sorted.end(), [](const lineshape& a, const lineshape& b) {
    return a.form.values != b.form.values ? a.form.values < b.form.values : a.firstrecord < b.firstrecord;
  });
  std::vector<lineshape> merged;
  for (const lineshape& s : sorted) {
    if (!merged.empty() && merged.back().form.values == s.form.values)
      merged.back().records += s.records;
    else
      merged.push_back({{s.form.values, false}, s.records, s.firstrecord, s.firstline});
  }
  return merged;
}

// Of entries, the number of values that the most records' lines hold (of two alike, the
// first met), or 0 when there are none.
std::int32_t mostheld(const std::vector<lineshape>& entries) {
  const lineshape* most = nullptr;
  for (const lineshape& s : entries) {
    const bool tiedearlier = most != nullptr && s.records == most->records && s.firstrecord < most->firstrecord;
    if (most == nullptr || s.records > most->records || tiedearlier) most = &s;
  }
  return most == nullptr ? 0 : most->form.values;
}

// "1 value", "8 values", "3 or 8 values", "3, 8 or 9 values": the numbers of values of the
// records that stand apart, or "other numbers of values" when there are more than four.
std::string numberslisted(std::vector<std::int32_t> values) {
  std::sort(values.begin(), values.end());
  if (values.empty() || values.size() > 4) return "other numbers of values";
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) text += k + 1 == values.size() ? " or " : ", ";
    text += inttextshort(values[k]);
  }
  return text + (values.size() == 1 && values[0] == 1 ? " value" : " values");
}

// The records that the warning of a file tells: how many, the numbers of values of their
// lines and the first of them.
struct toldrecords {
  std::int64_t records = 0;
  std::vector<std::int32_t> numbers;
  const lineshape* first = nullptr;
};

// Adds the records of entry s, whose number of values no entry told before has, to told.
void tell(toldrecords& told, const lineshape& s) {
  told.records += s.records;
  told.numbers.push_back(s.form.values);
  if (told.first == nullptr || s.firstrecord < told.first->firstrecord) told.first = &s;
}

// ", on a line of 8 values" after the first record told, when the records told stand on
// lines of more than one number of values; else empty.
std::string firstrecordsline(const toldrecords& told) {
  return told.numbers.size() > 1 ? ", on a line of " + numberslisted({told.first->form.values}) : "";
}

// The data file's warning of the records whose lines hold values past a record's last,
// whatever number of values most lines hold; empty when there are none.
std::string pastwarning(const fileshapes& file) {
  const recordshapes& shapes = file.shapes;
  toldrecords told;
  for (const lineshape& s : shapes.oneline)  // one entry per number of values with a value past
    if (s.form.pastvalue) tell(told, s);
  if (told.records == 0) return {};
  const bool one = told.records == 1;
  std::string text = "WARNING: ";
  if (told.records < shapes.records)
    text += inttextshort(told.records) + " of the " + inttextshort(shapes.records) + " records of ";
  else
    text += one ? "the only record of " : "the " + inttextshort(shapes.records) + " records of ";
  text += file.file + (one ? " stands on a line of " : " stand on lines of ") + numberslisted(told.numbers) +
          ", where a record needs " + inttextshort(file.needed) + "; the values past a record's " +
          ordinaltext(file.needed) + " are not read (a decimal comma, a blank inside a value, or a column the " +
          "DATAFILE section does not list); " + (one ? "it is " : "the first is ") +
          recordnamed(told.first->firstrecord, {told.first->firstline + 1, told.first->firstline + 1});
  return text + firstrecordsline(told);
}

// The warning of the records (or lines of IDs) that stand on lines of another number of
// values than the most do; empty when there are none.
std::string valueswarning(const fileshapes& file) {
  if (file.idlines && !file.pastcount) return {};
  const recordshapes& shapes = file.shapes;
  const std::vector<lineshape> entries = byvalues(shapes);
  const std::int32_t usual = mostheld(entries);
  toldrecords told;
  bool pastread = false;
  for (const lineshape& s : entries) {
    pastread = pastread || s.form.values > file.needed;
    if (s.form.values != usual) tell(told, s);
  }
  if (told.records == 0) return {};
  const bool one = told.records == 1;
  const lineshape& first = *told.first;
  std::string text = "WARNING: " + inttextshort(told.records) + " of the " + inttextshort(shapes.records) +
                     (file.idlines ? " lines of IDs of " : " records of ") + file.file + " ";
  if (file.idlines) {
    text += std::string(one ? "holds " : "hold ") + numberslisted(told.numbers) + ", where the others hold " +
            inttextshort(usual) + "; the values past the last counted ID are not read; the first is line " +
            inttextshort(first.firstline + 1);
  } else {
    text += std::string(one ? "stands on a line of " : "stand on lines of ") + numberslisted(told.numbers) +
            ", where the others' lines hold " + inttextshort(usual) + " and a record needs " +
            inttextshort(file.needed);
    if (pastread) text += "; the values past a record's last are not read";
    text += "; the first is " + recordnamed(first.firstrecord, {first.firstline + 1, first.firstline + 1});
  }
  return text + firstrecordsline(told);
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

void noterun(recordshapes& shapes, lineform form, std::int64_t count, std::int64_t firstline) {
  if (count == 0) return;
  shapeentry(shapes, form, shapes.records + 1, firstline).records += count;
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
    shapeentry(file, s.form, file.records + s.firstrecord, lineoffset + s.firstline).records += s.records;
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
  std::fill(shapes.slots.begin(), shapes.slots.end(), 0);
  shapes.wrapped = 0;
  shapes.firstwrapped = 0;
  shapes.wrappedfrom = 0;
  shapes.wrappedto = 0;
}

std::int32_t usualvalues(const recordshapes& shapes) { return mostheld(byvalues(shapes)); }

std::vector<std::string> shapewarnings(const fileshapes& file) {
  std::vector<std::string> warnings;
  for (std::string text : {file.listedcolumns ? pastwarning(file) : valueswarning(file), wrappedwarning(file)})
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
