// The genotype file: marks the individuals it lists as genotyped.
//
// Entry point: readgenofile. The file comes in four forms, chosen by the first rule that
// applies: the PLINK family file when the keyword "construct" or "yssnp" is used (a name
// ending in ".bed" is read with ".fam" in its place); a counted text file when the
// lower-cased name contains "_tri"; a counted stream of 32-bit little-endian integers when
// it contains "stream"; otherwise a plain text file. The text forms without a count take
// the first value of each record; the counted forms take a count, a second number that is
// not used, then that many IDs, read and marked one at a time (the count is never trusted
// for memory). An ID that is out of range or has no pedigree record is passed over. The
// file is read front to back once, so a pipe serves in every form.
#include <string>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

namespace {

enum class genoform { plink, countedtext, countedstream, plaintext };

// Marks the individual with original ID id as genotyped, when the pedigree has one.
void markgenotyped(typeindividuals& individuals, const typeidmap& origid2code, std::int32_t id) {
  const std::int32_t code = idmapget(origid2code, id);
  if (code > 0) individuals.genotyped[static_cast<std::size_t>(code)] = 1;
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
void readidlines(inreader& r, typeindividuals& individuals, const typeidmap& origid2code) {
  std::string_view text;
  std::int64_t irec = 0;
  while (nextvalue(r, text)) {
    ++irec;
    std::int32_t id = 0;
    if (readinteger(text, id) != numread::value) unreadable(r, irec, text);
    endrecord(r);
    markgenotyped(individuals, origid2code, id);
  }
}

// The counted text form: a record of two counts, then from the next line one record of
// ngeno IDs.
void readcountedtext(inreader& r, typeindividuals& individuals, const typeidmap& origid2code) {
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
    markgenotyped(individuals, origid2code, id);
  }
}

// The counted stream form: ngeno, a number not used, then ngeno IDs.
void readcountedstream(inreader& r, typeindividuals& individuals, const typeidmap& origid2code) {
  std::int32_t ngeno = 0;
  std::int32_t ncoreapy = 0;
  if (!nextint32le(r, ngeno) || !nextint32le(r, ncoreapy)) infail(r, "it ends before its count of IDs");
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::int32_t id = 0;
    if (!nextint32le(r, id)) tooshort(r, i, ngeno);
    markgenotyped(individuals, origid2code, id);
  }
}

}  // namespace

void readgenofile(typefile& genofile, typeindividuals& individuals, const typeidmap& origid2code) {
  const std::string lcname = lowerascii(genofile.namefile);
  const std::size_t iln = filenameof(genofile.namefile).size();
  genoform form = genoform::plaintext;
  if (qualisused[kw_construct] || qualisused[kw_yssnp])
    form = genoform::plink;
  else if (lcname.find("_tri") != std::string::npos)
    form = genoform::countedtext;
  else if (lcname.find("stream") != std::string::npos)
    form = genoform::countedstream;

  if (form == genoform::plink && iln >= 4 && lcname.compare(iln - 4, 4, ".bed") == 0)
    genofile.namefile.replace(iln - 4, 4, ".fam");

  inreader r;
  inopen(r, "genotype file", genofile.namefile);
  if (form != genoform::countedstream) skipbyteordermark(r);
  switch (form) {
    case genoform::plink:
    case genoform::plaintext:
      readidlines(r, individuals, origid2code);
      break;
    case genoform::countedtext:
      readcountedtext(r, individuals, origid2code);
      break;
    case genoform::countedstream:
      readcountedstream(r, individuals, origid2code);
      break;
  }
  inclose(r);
}

}  // namespace tvx
