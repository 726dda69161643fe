// The data file: sets the presence flags per effect-trait code.
//
// Entry point: readdatafile. A record is one free-format read of as many values as the
// DATAFILE section declares fields (integer, alphanumeric and real alike), in declaration
// order; the caller gives the column of each genetic effect's ID and of each trait's value.
// For each genetic effect whose ID column holds a nonzero ID, every trait whose value is not
// missing (within 1.0E-6 of the missing-value code, in 32-bit reals) sets the flag of the
// pair's effect-trait code for that animal. Flags are only ever set. An ID that is out of
// range or has no pedigree record sets nothing. The reading ends silently at the end of the
// file; an ID or a trait value that is read and is not a number is an input/output failure
// whose message quotes the value (cut when long). A trait value may carry a Fortran 'D'
// exponent. The file is read front to back once, so a pipe serves.
#include <cmath>
#include <string>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

// One column of the current record as the reader keeps it: the value read as the column's
// role asks (an ID of a genetic effect as an integer, a trait value as a real) and, only
// when a read failed, the value as a message quotes it. The text itself is not kept, so a
// record costs no copy of its values.
struct columnvalue {
  bool isid = false;      // the ID column of a genetic effect
  bool istrait = false;   // the value column of a trait
  numread idread = numread::bad;
  std::int32_t id = 0;
  numread traitread = numread::bad;
  float trait = 0.0f;
  std::string shown;      // the value as quoted in a message, when a read failed
};

// Reads text as the roles of column c ask and keeps the outcome in c.
void readcolumn(std::string_view text, columnvalue& c) {
  bool failed = false;
  if (c.isid) {
    c.idread = readinteger(text, c.id);
    failed = c.idread != numread::value;
  }
  if (c.istrait) {
    c.traitread = readreal(text, c.trait);
    failed = failed || c.traitread != numread::value;
  }
  if (failed) c.shown = quotedvalue(text);
}

// Ends the run: record irec holds a value in column that is no number (shown as quoted).
[[noreturn]] void unreadable(const inreader& r, std::int64_t irec, std::int32_t column, std::string_view shown) {
  infail(r, "record " + inttextshort(irec) + " holds the unreadable value '" + std::string(shown) + "' in column " +
                inttextshort(column));
}

}  // namespace

void readdatafile(std::string_view filename, const datacolumns& columns, float missingvalue,
                  const typeefftrait& efftrait, const typeidmap& idtocode, typeindividuals& individuals) {
  inreader r;
  inopen(r, "data file", filename);
  skipbyteordermark(r);
  const std::int32_t nfields = columns.nfields;
  const std::int64_t neffects = columns.effect.count();
  const std::int64_t ntraits = columns.trait.count();
  if (neffects == 0 || nfields <= 0) {
    inclose(r);
    return;
  }

  // Only the columns of the genetic effects and the traits are read from a record.
  table1<columnvalue> fields;
  allocate1(fields, nfields, columnvalue{});
  auto column = [&](std::int32_t col) -> columnvalue& {
    if (col < 1 || col > nfields)
      internalerror("data-file column " + inttextshort(col) + " outside 1.." + inttextshort(nfields));
    return fields[col];
  };
  for (std::int32_t col : columns.effect) column(col).isid = true;
  for (std::int32_t col : columns.trait) column(col).istrait = true;

  std::int64_t irec = 0;
  for (;;) {
    bool complete = true;
    for (std::int32_t col = 1; col <= nfields; ++col) {
      std::string_view text;
      if (!nextvalue(r, text)) {
        complete = false;
        break;
      }
      columnvalue& c = fields[col];
      if (c.isid || c.istrait) readcolumn(text, c);
    }
    if (!complete) break;
    endrecord(r);
    ++irec;

    // The checks follow the order of the effects, and the trait values count only for a
    // record with an animal.
    bool traitsread = false;
    for (std::int32_t e = 1; e <= neffects; ++e) {
      const std::int32_t idcol = columns.effect[e];
      const columnvalue& idfield = fields[idcol];
      if (idfield.idread != numread::value) unreadable(r, irec, idcol, idfield.shown);
      if (idfield.id == 0) continue;
      if (!traitsread) {
        for (std::int32_t col : columns.trait)
          if (fields[col].traitread != numread::value) unreadable(r, irec, col, fields[col].shown);
        traitsread = true;
      }
      const std::int32_t animal = idmapget(idtocode, idfield.id);
      if (animal == 0) continue;
      for (std::int32_t t = 1; t <= ntraits; ++t) {
        const float diff = fields[columns.trait[t]].trait - missingvalue;
        if (std::fabs(diff) < 1.0e-6f) continue;
        const std::int32_t icode = efftrait.efftr2code(e, t);
        if (icode != 0) individuals.effecttrait[etindex(individuals, animal, icode)] = 1;
      }
    }
  }
  inclose(r);
}

}  // namespace tvx
