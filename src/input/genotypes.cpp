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
// form. The forms with one ID per record are parsed in chunks on several threads
// (chunkedread.h); of several unreadable IDs the first in file order is the one reported.
#include <atomic>
#include <string>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "input/chunkedread.h"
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

// Marks the individual with original ID id as genotyped, when the pedigree has one. Several
// threads may mark at once: a flag is only ever set to 1.
void markgenotyped(const marking& m, std::int32_t id) {
  const std::int32_t code = idmapget(m.idtocode, id);
  if (code > 0) std::atomic_ref<std::uint8_t>(m.individuals.genotyped[code]).store(1, std::memory_order_relaxed);
}

// Ends the run: record irec holds a value that is no integer, shown as quotedvalue gives it
// (cut when long).
[[noreturn]] void unreadable(const inreader& r, std::int64_t irec, const std::string& shown) {
  infail(r, "record " + inttextshort(irec) + " holds the unreadable value '" + shown + "'");
}

// Ends the run: the file ends after nread of its ngeno counted IDs.
[[noreturn]] void tooshort(const inreader& r, std::int64_t nread, std::int64_t ngeno) {
  infail(r, "it ends after " + inttextshort(nread) + " of its " + inttextshort(ngeno) + " IDs");
}

// Takes the records of a part of a file with one ID first in each record (freeformat.h)
// and marks their IDs.
struct idsink {
  const marking* m = nullptr;
  std::int64_t nrecords = 0;    // records ended in the part
  std::int64_t faultrecord = 0; // the record with an unreadable ID, within the part (0: none)
  std::string shown;            // that ID as a message quotes it
  std::int32_t id = 0;          // the ID of the record under way

  const char* value(std::int32_t, const char* p, const char* end) {
    numread got;
    const char* stop = readintegerat(p, end, id, got);
    if (got == numread::value) return stop;
    faultrecord = nrecords + 1;
    shown = quotedvalue(std::string_view(p, static_cast<std::size_t>(stop - p)));
    return nullptr;
  }

  bool emptyvalue(std::int32_t) {
    faultrecord = nrecords + 1;
    shown = quotedvalue(std::string_view());
    return false;
  }

  // A record is one value: it never goes on over a line end.
  bool runon(std::int64_t, std::int32_t) { return true; }

  bool endrecord() {
    ++nrecords;
    markgenotyped(*m, id);
    return true;
  }

  void finish() {}
};

// The walk over such a file in file order (see readchunked): counts the records and raises
// the first unreadable ID.
struct idwalk {
  using sink = idsink;
  std::int32_t nvalues = 1;
  idsink carry;
  const inreader& file;
  const marking& m;
  std::int64_t nrec = 0;  // records so far

  idwalk(const inreader& r, const marking& marks) : file(r), m(marks) { carry.m = &m; }

  void startbody(idsink& s, int, std::size_t) {
    s.m = &m;
    s.nrecords = 0;
    s.faultrecord = 0;
  }

  void startcarry(std::size_t) { startbody(carry, 0, 0); }

  void absorb(idsink& s, std::int64_t) {
    if (s.faultrecord != 0) unreadable(file, nrec + s.faultrecord, s.shown);
    nrec += s.nrecords;
  }

  // A record is one value, so none is ever under way at a line end.
  void carryon(const idsink&) {}
  void atend(const freestate&) {}
};

// The forms with one ID first in each record: read to the end of the file.
void readidlines(inreader& r, const marking& m, workteam& team, const chunking& sizes) {
  idwalk walk(r, m);
  readchunked(r, team, sizes, walk);
}

// The counted text form: a record of two counts, then from the next line one record of
// ngeno IDs.
void readcountedtext(inreader& r, const marking& m) {
  std::int32_t counts[2] = {0, 0};
  for (std::int32_t& c : counts) {
    std::string_view text;
    if (!nextvalue(r, text)) infail(r, "it ends before its count of IDs");
    if (readvalueinteger(text, c) != numread::value) unreadable(r, 1, quotedvalue(text));
  }
  endrecord(r);
  const std::int32_t ngeno = counts[0];
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::string_view text;
    if (!nextvalue(r, text)) tooshort(r, i, ngeno);
    std::int32_t id = 0;
    if (readvalueinteger(text, id) != numread::value) unreadable(r, 2, quotedvalue(text));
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
                  typeindividuals& individuals, workteam& team, const chunking& sizes) {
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
      readidlines(r, m, team, sizes);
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
