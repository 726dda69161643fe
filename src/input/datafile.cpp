// The data file: sets the presence flags per effect-trait code.
//
// Entry point: readdatafile. A record is one free-format read of as many values as the
// DATAFILE section declares fields (integer, alphanumeric and real alike), in declaration
// order. For each genetic effect whose ID column holds a nonzero ID, every trait whose
// value is not missing (within 1.0E-6 of the missing-value code, in 32-bit reals) sets the
// flag of the pair's effect-trait code for that animal. Flags are only ever set. An ID that
// is out of range or has no pedigree record sets nothing. The reading ends silently at the
// end of the file; an ID or a trait value that is read and is not a number is an
// input/output failure.
#include <cmath>
#include <string>
#include <vector>

#include "driver/stops.h"
#include "driver/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

// Ends the run: record irec holds a value in column that is no number.
[[noreturn]] void unreadable(const inreader& r, std::int64_t irec, std::int32_t column, std::string_view value) {
  infail(r, "record " + inttextshort(irec) + " holds the unreadable value '" + std::string(value) +
                "' in column " + inttextshort(column));
}

}  // namespace

void readdatafile(typefile& datfile, typeindividuals& individuals, const typeefftrait& efftrait,
                  const typeidmap& origid2code) {
  inreader r;
  inopen(r, "data file", datfile.namefile);
  skipbyteordermark(r);
  const std::int32_t nfields = intname.n + alphaname.n + realname.n;
  if (datfile.nfieldsgen == 0 || nfields == 0) {
    inclose(r);
    return;
  }

  // Only the columns of the genetic effects and the traits are kept from a record.
  std::vector<std::uint8_t> used(static_cast<std::size_t>(nfields) + 1, 0);
  if (datfile.fieldsgen.size() != static_cast<std::size_t>(datfile.nfieldsgen) + 1 ||
      datfile.fieldstr.size() != static_cast<std::size_t>(datfile.nfieldstr) + 1)
    internalerror("data-file columns not set");
  std::vector<std::int32_t> columns(datfile.fieldsgen.begin() + 1, datfile.fieldsgen.end());
  columns.insert(columns.end(), datfile.fieldstr.begin() + 1, datfile.fieldstr.end());
  for (std::int32_t column : columns) {
    if (column < 1 || column > nfields)
      internalerror("data-file column " + inttextshort(column) + " outside 1.." + inttextshort(nfields));
    used[static_cast<std::size_t>(column)] = 1;
  }

  const float missingvalue = dirinformation.missingvalue;
  std::vector<std::string> fields(static_cast<std::size_t>(nfields) + 1);
  std::vector<float> traitval(static_cast<std::size_t>(datfile.nfieldstr) + 1, 0.0f);
  std::int64_t irec = 0;
  for (;;) {
    bool complete = true;
    for (std::int32_t col = 1; col <= nfields; ++col) {
      std::string_view text;
      if (!nextvalue(r, text)) {
        complete = false;
        break;
      }
      if (used[static_cast<std::size_t>(col)] != 0) fields[static_cast<std::size_t>(col)].assign(text);
    }
    if (!complete) break;
    endrecord(r);
    ++irec;

    bool traitsread = false;
    for (std::int32_t e = 1; e <= datfile.nfieldsgen; ++e) {
      const std::int32_t idcol = datfile.fieldsgen[static_cast<std::size_t>(e)];
      std::int32_t iorig = 0;
      if (readinteger(fields[static_cast<std::size_t>(idcol)], iorig) != numread::value)
        unreadable(r, irec, idcol, fields[static_cast<std::size_t>(idcol)]);
      if (iorig == 0) continue;
      // The trait values are read once per record, and only for a record with an animal.
      if (!traitsread) {
        for (std::int32_t t = 1; t <= datfile.nfieldstr; ++t) {
          const std::int32_t col = datfile.fieldstr[static_cast<std::size_t>(t)];
          if (readreal(fields[static_cast<std::size_t>(col)], traitval[static_cast<std::size_t>(t)]) != numread::value)
            unreadable(r, irec, col, fields[static_cast<std::size_t>(col)]);
        }
        traitsread = true;
      }
      const std::int32_t animal = idmapget(origid2code, iorig);
      if (animal == 0) continue;
      for (std::int32_t t = 1; t <= datfile.nfieldstr; ++t) {
        const float diff = traitval[static_cast<std::size_t>(t)] - missingvalue;
        if (std::fabs(diff) < 1.0e-6f) continue;
        const std::int32_t icode = efftrait.efftr2code(e, t);
        if (icode != 0) individuals.effecttrait[etindex(individuals, animal, icode)] = 1;
      }
    }
  }
  inclose(r);
}

}  // namespace tvx
