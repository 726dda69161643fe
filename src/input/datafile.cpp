// The data file: sets the presence flags per effect-trait code.
//
// Entry point: readdatafile. A record is one free-format read of as many values as the
// DATAFILE section declares fields (integer, alphanumeric and real alike), in declaration
// order; the caller gives the column of each genetic effect's ID and of each trait's value.
// For each genetic effect whose ID column holds a nonzero ID, every trait whose value is not
// missing (within 1.0E-6 of the missing-value code, in 32-bit reals) sets the flag of the
// pair's effect-trait code for that animal. Flags are only ever set. An ID that is below 1,
// above the largest animal ID or has no pedigree record sets nothing and is counted for the
// run's warning. The reading ends at the end of the file. A record whose line lacks a value
// and whose last value stands on a later line that holds more values (such as the next
// record, after an empty last field of a spreadsheet export), a last record cut short by the
// end of the file, and an ID or a trait value that is read and is not a number are
// input/output failures that name the record and its lines; the message of an unreadable
// value quotes it (cut when long), and an ID outside 32 bits is named as out of range. A
// record wrapped over lines that ends at a line's end is read, and the shapes of the records
// are returned for the run's warnings. A trait value may carry a Fortran 'D' exponent. The
// file is read front to back once, so a pipe serves; it is parsed in chunks on several
// threads (chunkedread.h), and of several faults, and of the IDs passed over, the first in
// file order is the one reported.
#include <atomic>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefetch.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/chunkedread.h"
#include "input/idcount.h"
#include "input/idrange.h"
#include "input/input.h"

namespace tvx {

namespace {

// One column of the record under way as the reader keeps it: the value read as the column's
// role asks (an ID of a genetic effect as an integer, a trait value as a real) and, only
// when a read failed, the value as a message quotes it. The text itself is not kept, so a
// record costs no copy of its values.
struct columnvalue {
  numread idread = numread::bad;
  std::int32_t id = 0;
  numread traitread = numread::bad;
  float trait = 0.0f;
  valueshown shown;       // the value as a message names it, when a read failed
  bool idoutofrange = false;  // the ID read failed on an integer outside 32 bits
  std::int64_t firstline = 0;  // when a read failed: the line ends of the part before the
  std::int64_t line = 0;       // record's first line, and before the value's line
};

// What a column is read for.
enum columnrole : std::uint8_t { notread = 0, idcolumn = 1, traitcolumn = 2 };

// What every part of the file is read with and marks.
struct datacontext {
  const datacolumns& columns;
  std::vector<std::uint8_t> roles;  // 1..nfields: the columnrole bits of each column
  // 1..neffects: the traits t (in trait order) whose pair with the effect has a code, and
  // that code.
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> codes;
  float missingvalue = 0.0f;
  const typeidmap& idtocode;
  typeindividuals& individuals;
};

// An animal whose flags a record sets: the ID in the column of genetic effect e, and the
// traits t whose values are not missing (bit t - 1).
struct flagging {
  std::int32_t id = 0;
  std::int32_t effect = 0;
  std::uint64_t present = 0;
};

// Animals gathered before their flags are set, so that the look-ups of their codes and
// flags overlap in memory. The traits of a record must fit the bits of a flagging.
constexpr std::size_t flaggingbatch = 64;
constexpr std::int64_t mosttraitsbatched = 64;

// Sets the flags of the animals in batch (and empties it), counting their IDs in c.
void setflags(const datacontext& context, std::vector<flagging>& batch, idcount& c) {
  const typeidmap& idtocode = context.idtocode;
  typeindividuals& individuals = context.individuals;
  if (idtocode.dense)
    for (const flagging& f : batch)
      if (f.id >= 1 && f.id <= idtocode.maxkey) prefetch(idtocode.values.data() + f.id);
  std::int32_t animals[flaggingbatch];
  for (std::size_t i = 0; i < batch.size(); ++i) {
    animals[i] = idmapget(idtocode, batch[i].id);
    if (animals[i] != 0) prefetchforwrite(individuals.effecttrait.data() + etindex(individuals, animals[i], 1));
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    countid(c, batch[i].id, animals[i] == 0);
    if (animals[i] == 0) continue;
    for (const auto& [t, icode] : context.codes[static_cast<std::size_t>(batch[i].effect)])
      if ((batch[i].present >> (t - 1) & 1) != 0)
        std::atomic_ref<std::uint8_t>(individuals.effecttrait[etindex(individuals, animals[i], icode)])
            .store(1, std::memory_order_relaxed);
  }
  batch.clear();
}

// Takes the values and records of a part of the data file (freeformat.h) and sets the
// presence flags of its records.
struct datasink {
  const datacontext* context = nullptr;
  // What the part gave.
  std::int64_t nrecords = 0;    // records ended in the part
  idcount ids;                  // their nonzero IDs and those passed over
  std::int64_t faultrecord = 0; // the record with an unreadable value, within the part (0: none)
  std::int32_t faultcolumn = 0; // its column
  bool faultoutofrange = false; // that value is an ID outside 32 bits
  std::int64_t ranonrecord = 0; // the record that ran on, within the part (0: none)
  std::int64_t ranonfirst = 0;  // the line ends of the part before its first line, and before
  std::int64_t ranonlast = 0;   // the last line of its values before that of its last value
  std::int32_t ranonbefore = 0; // its values on the lines before that of its last value
  // The record under way: its columns 1..nfields.
  std::vector<columnvalue> fields;
  // Animals of the records ended whose flags are still to be set.
  std::vector<flagging> batch;

  const char* value(std::int32_t k, const char* p, const char* end, const freestate& at) {
    const std::uint8_t role = context->roles[static_cast<std::size_t>(k + 1)];
    if (role == notread) return freevalueend(p, end);
    columnvalue& c = fields[static_cast<std::size_t>(k + 1)];
    const char* stop = p;
    bool failed = false;
    if ((role & idcolumn) != 0) {
      stop = readintegerat(p, end, c.id, c.idread);
      failed = c.idread != numread::value;
      if (failed) c.idoutofrange = outsideint32(std::string_view(p, static_cast<std::size_t>(stop - p)));
    }
    if ((role & traitcolumn) != 0) {
      stop = readrealat(p, end, c.trait, c.traitread);
      failed = failed || c.traitread != numread::value;
    }
    if (failed) {
      c.shown = showvalue(std::string_view(p, static_cast<std::size_t>(stop - p)));
      c.firstline = firstlineof(at);
      c.line = at.lines;
    }
    return stop;
  }

  bool emptyvalue(std::int32_t k, const freestate& at) {
    const std::uint8_t role = context->roles[static_cast<std::size_t>(k + 1)];
    if (role == notread) return true;
    columnvalue& c = fields[static_cast<std::size_t>(k + 1)];
    if ((role & idcolumn) != 0) c.idread = numread::bad;
    if ((role & traitcolumn) != 0) c.traitread = numread::bad;
    c.idoutofrange = false;
    c.shown = showvalue({});
    c.firstline = firstlineof(at);
    c.line = at.lines;
    return true;
  }

  // A record that ran on is not read: its values are not what they seem. But a value of it
  // that could not be read and holds a semicolon or a NUL byte tells why (values separated by
  // semicolons, a file saved as UTF-16), and is named instead.
  bool runon(std::int64_t firstline, std::int64_t lastline, std::int32_t before) {
    for (std::size_t col = 1; col < fields.size(); ++col) {
      const std::uint8_t role = context->roles[col];
      const columnvalue& c = fields[col];
      const bool failed = ((role & idcolumn) != 0 && c.idread != numread::value) ||
                          ((role & traitcolumn) != 0 && c.traitread != numread::value);
      if (failed && (c.shown.semicolon || c.shown.nul)) {
        faultrecord = nrecords + 1;
        faultcolumn = static_cast<std::int32_t>(col);
        faultoutofrange = false;
        return false;
      }
    }
    ranonrecord = nrecords + 1;
    ranonfirst = firstline;
    ranonlast = lastline;
    ranonbefore = before;
    return false;
  }

  // Stops at the unreadable value of the record just ended, in column (an ID outside 32
  // bits when outofrange).
  bool unreadable(std::int32_t column, bool outofrange = false) {
    faultrecord = nrecords;
    faultcolumn = column;
    faultoutofrange = outofrange;
    return false;
  }

  // The checks follow the order of the effects, and the trait values count only for a
  // record with an animal.
  bool endrecord() {
    ++nrecords;
    const datacolumns& columns = context->columns;
    const bool batched = columns.trait.count() <= mosttraitsbatched;
    std::uint64_t present = 0;
    bool traitsread = false;
    for (std::int32_t e = 1; e <= columns.effect.count(); ++e) {
      const std::int32_t idcol = columns.effect[e];
      const columnvalue& idfield = fields[static_cast<std::size_t>(idcol)];
      if (idfield.idread != numread::value) return unreadable(idcol, idfield.idoutofrange);
      if (idfield.id == 0) continue;
      if (!traitsread) {
        for (std::int32_t col : columns.trait)
          if (fields[static_cast<std::size_t>(col)].traitread != numread::value) return unreadable(col);
        traitsread = true;
        if (batched)
          for (std::int32_t t = 1; t <= columns.trait.count(); ++t)
            if (!ismissing(fields[static_cast<std::size_t>(columns.trait[t])].trait)) present |= std::uint64_t{1} << (t - 1);
      }
      if (batched) {
        batch.push_back({idfield.id, e, present});
        if (batch.size() == flaggingbatch) setflags(*context, batch, ids);
        continue;
      }
      typeindividuals& individuals = context->individuals;
      const std::int32_t animal = idmapget(context->idtocode, idfield.id);
      countid(ids, idfield.id, animal == 0);
      if (animal == 0) continue;
      for (const auto& [t, icode] : context->codes[static_cast<std::size_t>(e)]) {
        if (ismissing(fields[static_cast<std::size_t>(columns.trait[t])].trait)) continue;
        std::atomic_ref<std::uint8_t>(individuals.effecttrait[etindex(individuals, animal, icode)])
            .store(1, std::memory_order_relaxed);
      }
    }
    return true;
  }

  // True when a trait value is missing: within 1.0E-6 of the code, in 32-bit reals.
  bool ismissing(float value) const { return std::fabs(value - context->missingvalue) < 1.0e-6f; }

  void finish() {
    if (!batch.empty()) setflags(*context, batch, ids);
  }
};

// The walk over the data file in file order (see readchunked): counts the records and the
// IDs passed over, and raises the first fault.
struct datawalk {
  using sink = datasink;
  std::int32_t nvalues = 0;
  datasink carry;
  const inreader& file;
  const datacontext& context;
  std::int64_t nrec = 0;  // records so far
  idcount ids;            // their nonzero IDs and those passed over

  datawalk(const inreader& r, const datacontext& c) : nvalues(c.columns.nfields), file(r), context(c) {
    startbody(carry, 0, 0);
  }

  // Readies s with no results; the fields it has (a carry's record under way) stay.
  void startbody(datasink& s, int, std::size_t) {
    s.context = &context;
    s.nrecords = 0;
    s.ids = {};
    s.faultrecord = 0;
    s.ranonrecord = 0;
    s.fields.resize(static_cast<std::size_t>(nvalues) + 1);
    s.batch.reserve(flaggingbatch);
  }

  void startcarry(std::size_t) { startbody(carry, 0, 0); }

  void absorb(datasink& s, std::int64_t lines) {
    if (s.ranonrecord != 0)
      recordranon(file, nrec + s.ranonrecord, {lines + s.ranonfirst + 1, lines + s.ranonlast + 1}, s.ranonbefore,
                  nvalues);
    if (s.faultrecord != 0) {
      const columnvalue& c = s.fields[static_cast<std::size_t>(s.faultcolumn)];
      const recordlines at{lines + c.firstline + 1, lines + c.line + 1};
      const std::string column = " in column " + inttextshort(s.faultcolumn);
      if (s.faultoutofrange) valueoutofrange(file, nrec + s.faultrecord, at, "ID", c.shown.quoted, idrange, column);
      // A header row fails at the first column the records are checked at.
      unreadablevalue(file, nrec + s.faultrecord, at, c.shown, column, s.faultcolumn == context.columns.effect[1]);
    }
    nrec += s.nrecords;
    addcount(ids, s.ids);
  }

  void carryon(const datasink& body, std::int64_t lines) {
    carry.fields = body.fields;
    for (columnvalue& c : carry.fields) {
      c.firstline += lines;
      c.line += lines;
    }
  }
};

}  // namespace

readnotes readdatafile(std::string_view filename, const datacolumns& columns, float missingvalue,
                        const typeefftrait& efftrait, const typeidmap& idtocode, typeindividuals& individuals,
                        workteam& team, const chunking& sizes) {
  inreader r;
  inopen(r, "data file", filename);
  skipbyteordermark(r);
  const std::int32_t nfields = columns.nfields;
  const std::int64_t neffects = columns.effect.count();
  const std::int64_t ntraits = columns.trait.count();
  // A record's columns are listed, so a line that holds values past a record's last is told.
  readnotes notes{{filetitle(r), nfields, {}, true}, {}};
  if (neffects == 0 || nfields <= 0) {
    inclose(r);
    notes.passed = passedoverin(r, {});
    return notes;
  }

  // Only the columns of the genetic effects and the traits are read from a record.
  datacontext context{columns, std::vector<std::uint8_t>(static_cast<std::size_t>(nfields) + 1, notread), {},
                      missingvalue, idtocode, individuals};
  auto mark = [&](std::int32_t col, columnrole role) {
    if (col < 1 || col > nfields)
      internalerror("data-file column " + inttextshort(col) + " outside 1.." + inttextshort(nfields));
    context.roles[static_cast<std::size_t>(col)] |= role;
  };
  for (std::int32_t col : columns.effect) mark(col, idcolumn);
  for (std::int32_t col : columns.trait) mark(col, traitcolumn);
  context.codes.resize(static_cast<std::size_t>(neffects) + 1);
  for (std::int32_t e = 1; e <= neffects; ++e)
    for (std::int32_t t = 1; t <= ntraits; ++t)
      if (const std::int32_t icode = efftrait.efftr2code(e, t); icode != 0)
        context.codes[static_cast<std::size_t>(e)].emplace_back(t, icode);

  datawalk walk(r, context);
  readchunked(r, team, sizes, walk, notes.shapes);
  inclose(r);
  notes.passed = passedoverin(r, walk.ids);
  return notes;
}

}  // namespace tvx
