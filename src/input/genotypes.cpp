// The genotype file: marks the individuals it lists as genotyped.
//
// Entry point: readgenofile. The file comes in four forms, chosen by the first rule that
// applies: the PLINK family file when the caller asks for it (the run does when the keyword
// "construct" or "yssnp" is used; a name ending in ".bed" is read with ".fam" in its
// place); a counted text file when the lower-cased name contains "_tri"; a counted stream of
// 32-bit little-endian integers when it contains "stream"; otherwise a plain text file. The
// text forms without a count take the first value of each record; the counted forms take a
// count, a second number that is not used, then that many IDs, read and marked one at a time
// (the count is never trusted for memory). An ID that is out of range or has no pedigree
// record is passed over. The file is read front to back once, so a pipe serves in every
// form.
#include <string>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

// The four forms of the genotype file.
enum class genoform { plink, countedtext, countedstream, plaintext };

// Where the IDs read are marked: the map from original ID to internal code and the table
// of individuals.
struct marking {
  const typeidmap& idtocode;
  typeindividuals& individuals;
};

// Marks the individual with original ID id as genotyped, when the pedigree has one.
void markgenotyped(const marking& m, std::int32_t id) {
  const std::int32_t code = idmapget(m.idtocode, id);
  if (code > 0) m.individuals.genotyped[code] = 1;
}

// Ends the run: record irec holds a value that is no integer (quoted, cut when long).
[[noreturn]] void unreadable(const inreader& r, std::int64_t irec, std::string_view value) {
  infail(r, "record " + inttextshort(irec) + " holds the unreadable value '" + quotedvalue(value) + "'");
}

// Ends the run: the file ends after nread of its ngeno counted IDs.
[[noreturn]] void tooshort(const inreader& r, std::int64_t nread, std::int64_t ngeno) {
  infail(r, "it ends after " + inttextshort(nread) + " of its " + inttextshort(ngeno) + " IDs");
}

// The forms with one ID first in each record: read to the end of the file.
void readidlines(inreader& r, const marking& m) {
  std::string_view text;
  std::int64_t irec = 0;
  while (nextvalue(r, text)) {
    ++irec;
    std::int32_t id = 0;
    if (readinteger(text, id) != numread::value) unreadable(r, irec, text);
    endrecord(r);
    markgenotyped(m, id);
  }
}

// The counted text form: a record of two counts, then from the next line one record of
// ngeno IDs.
void readcountedtext(inreader& r, const marking& m) {
  std::int32_t counts[2] = {0, 0};
  for (std::int32_t& c : counts) {
    std::string_view text;
    if (!nextvalue(r, text)) infail(r, "it ends before its count of IDs");
    if (readinteger(text, c) != numread::value) unreadable(r, 1, text);
  }
  endrecord(r);
  const std::int32_t ngeno = counts[0];
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::string_view text;
    if (!nextvalue(r, text)) tooshort(r, i, ngeno);
    std::int32_t id = 0;
    if (readinteger(text, id) != numread::value) unreadable(r, 2, text);
    markgenotyped(m, id);
  }
}

// The counted stream form: ngeno, a number not used, then ngeno IDs.
void readcountedstream(inreader& r, const marking& m) {
  std::int32_t ngeno = 0;
  std::int32_t notused = 0;
  if (!nextint32le(r, ngeno) || !nextint32le(r, notused)) infail(r, "it ends before its count of IDs");
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::int32_t id = 0;
    if (!nextint32le(r, id)) tooshort(r, i, ngeno);
    markgenotyped(m, id);
  }
}

}  // namespace

void readgenofile(std::string_view filename, bool plinkform, const typeidmap& idtocode,
                  typeindividuals& individuals) {
  std::string name = filenameof(filename);
  const std::string lcname = lowerascii(name);
  genoform form = genoform::plaintext;
  if (plinkform)
    form = genoform::plink;
  else if (lcname.find("_tri") != std::string::npos)
    form = genoform::countedtext;
  else if (lcname.find("stream") != std::string::npos)
    form = genoform::countedstream;

  const std::size_t length = name.size();
  if (form == genoform::plink && length >= 4 && lcname.compare(length - 4, 4, ".bed") == 0)
    name.replace(length - 4, 4, ".fam");

  inreader r;
  inopen(r, "genotype file", name);
  if (form != genoform::countedstream) skipbyteordermark(r);
  const marking m{idtocode, individuals};
  switch (form) {
    case genoform::plink:
    case genoform::plaintext:
      readidlines(r, m);
      break;
    case genoform::countedtext:
      readcountedtext(r, m);
      break;
    case genoform::countedstream:
      readcountedstream(r, m);
      break;
  }
  inclose(r);
}

}  // namespace tvx
