// The genotype file: marks the individuals it lists as genotyped.
//
// Entry point: readgenofile. The file comes in four forms, chosen by the first rule that
// applies: the PLINK family file when the caller asks for it (the run does when the keyword
// "construct" or "yssnp" is used; a name ending in ".bed" is read with ".fam" in its
// place); a counted text file when the lower-cased name contains "_tri"; a counted stream of
// 32-bit little-endian integers when it contains "stream"; otherwise a plain text file. The
// text forms without a count take the first value of each record; the counted forms take a
// count, a second number that is not used, then that many IDs, read and marked one at a time
// (the count is never trusted for memory). The first line of a counted text file must hold
// both counts: a plain list named like a counted file would otherwise give its first ID as
// the count and mark a wrong set of animals. A count below zero is out of range; 0 lists no
// ID. What follows the counted IDs is not read (the read only looks whether there is any).
// The text forms tell the shapes of their lines (recordshapes.h; in the counted form, of its
// lines of IDs, told only when values follow the count) for the run's warnings. An
// ID without a pedigree record is passed over and counted for the run's warning. Every
// message names the form the file was read in and why. The file is read front to back once,
// so a pipe serves in every form. The forms with one ID per record are parsed in chunks on
// several threads (chunkedread.h); of several unreadable IDs, and of the IDs passed over,
// the first in file order is the one reported.
#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "input/chunkedread.h"
#include "input/idcount.h"
#include "input/idrange.h"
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

// The form, and why it was chosen, as the file's messages give it after its name.
std::string readastext(genoform form, plinkqualifier plink) {
  switch (form) {
    case genoform::plink:
      return plink == plinkqualifier::yssnp ? " (read as the PLINK family form: !yssnp is used)"
                                            : " (read as the PLINK family form: !construct is used)";
    case genoform::countedtext:
      return " (read as the counted text form: its name holds '_tri')";
    case genoform::countedstream:
      return " (read as the counted binary form: its name holds 'stream')";
    case genoform::plaintext:
      break;
  }
  return " (read as the plain text form: its name holds neither '_tri' nor 'stream')";
}

// Marks the individual with original ID id as genotyped, when the pedigree has one; false
// when it has none. Several threads may mark at once: a flag is only ever set to 1.
bool markgenotyped(const marking& m, std::int32_t id) {
  const std::int32_t code = idmapget(m.idtocode, id);
  if (code > 0) std::atomic_ref<std::uint8_t>(m.individuals.genotyped[code]).store(1, std::memory_order_relaxed);
  return code > 0;
}

// Marks id and counts it in c.
void markcounted(const marking& m, std::int32_t id, idcount& c) { countid(c, id, !markgenotyped(m, id)); }

// Ends the run: record irec holds on lines the value text where what ("ID", "number of IDs")
// stands, which is no integer (unreadable) or an integer outside range; firstread when it is
// the first value read of the record (unreadablevalue).
[[noreturn]] void badvalue(const inreader& r, std::int64_t irec, recordlines lines, std::string_view text,
                           std::string_view what, std::string_view range, bool firstread) {
  if (outsideint32(text)) valueoutofrange(r, irec, lines, what, quotedvalue(text), range);
  unreadablevalue(r, irec, lines, showvalue(text), {}, firstread);
}

// Ends the run: the file ends after nread of its ngeno counted IDs; pastcounts values stood
// on the first line after the two numbers, where no ID is read.
[[noreturn]] void tooshort(const inreader& r, std::int64_t nread, std::int64_t ngeno, std::int64_t pastcounts) {
  std::string why = "it ends after " + inttextshort(nread) + " of its " + inttextshort(ngeno) + " IDs";
  if (pastcounts > 0)
    why += "; the IDs begin on the line after the two numbers, and the " + inttextshort(pastcounts) +
           (pastcounts == 1 ? " value" : " values") + " after them on the first line " +
           (pastcounts == 1 ? "is" : "are") + " not read";
  infail(r, why);
}

// Takes the records of a part of a file with one ID first in each record (freeformat.h)
// and marks their IDs.
struct idsink {
  const marking* m = nullptr;
  idcount count;                // IDs ended in the part (one per record) and passed over
  std::int64_t faultrecord = 0; // the record with an unreadable ID, within the part (0: none)
  std::string text;             // that ID as the file holds it
  std::int64_t faultline = 0;   // the line ends of the part before its line
  std::int32_t id = 0;          // the ID of the record under way

  const char* value(std::int32_t, const char* p, const char* end, const freestate& at) {
    numread got;
    const char* stop = readintegerat(p, end, id, got);
    if (got == numread::value) return stop;
    faultrecord = count.nids + 1;
    faultline = at.lines;
    text.assign(p, static_cast<std::size_t>(stop - p));
    return nullptr;
  }

  bool emptyvalue(std::int32_t, const freestate& at) {
    faultrecord = count.nids + 1;
    faultline = at.lines;
    text.clear();
    return false;
  }

  // A record is one value: it never goes on over a line end.
  bool runon(std::int64_t, std::int64_t, std::int32_t) { return true; }

  bool endrecord() {
    markcounted(*m, id, count);
    return true;
  }

  void finish() {}
};

// The walk over such a file in file order (see readchunked): counts the records and the
// IDs passed over, and raises the first unreadable ID.
struct idwalk {
  using sink = idsink;
  std::int32_t nvalues = 1;
  idsink carry;
  const inreader& file;
  const marking& m;
  idcount count;  // records so far, and the IDs passed over

  idwalk(const inreader& r, const marking& marks) : file(r), m(marks) { carry.m = &m; }

  void startbody(idsink& s, int, std::size_t) {
    s.m = &m;
    s.count = {};
    s.faultrecord = 0;
  }

  void startcarry(std::size_t) { startbody(carry, 0, 0); }

  void absorb(idsink& s, std::int64_t lines) {
    const recordlines at{lines + s.faultline + 1, lines + s.faultline + 1};
    if (s.faultrecord != 0) badvalue(file, count.nids + s.faultrecord, at, s.text, "ID", idrange, true);
    addcount(count, s.count);
  }

  // A record is one value, so none is ever under way at a line end.
  void carryon(const idsink&, std::int64_t) {}
};

// The forms with one ID first in each record: read to the end of the file. The shapes of
// its records go to shapes.
idcount readidlines(inreader& r, const marking& m, workteam& team, const chunking& sizes, fileshapes& shapes) {
  idwalk walk(r, m);
  readchunked(r, team, sizes, walk, shapes);
  return walk.count;
}

// The counted text form: a record of two counts on the first line that holds a value, then
// from the next line one record of ngeno IDs. Each line of IDs is a record of its own to
// shapes, up to the line of the last counted ID; that line counts whole, but when it holds
// fewer values than the others it is only counted (the last of a fixed number a line).
// Whether any value follows the last counted ID is looked at (valuefollows; nothing of it is
// read): the lines of IDs of a list that ends at its count may differ (a list wrapped to a
// width).
// A value's message names the value's own line.
idcount readcountedtext(inreader& r, const marking& m, fileshapes& shapes) {
  static constexpr const char* countnames[2] = {"number of IDs", "second number"};
  static constexpr std::string_view countranges[2] = {countrange, int32range};
  std::int32_t counts[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string_view text;
    if (!nextvalue(r, text)) infail(r, "it ends before its count of IDs");
    const recordlines at{r.lineends + 1, r.lineends + 1};
    if (readvalueinteger(text, counts[k]) != numread::value)
      badvalue(r, 1, at, text, countnames[k], countranges[k], k == 0);
    if (k != 0) continue;
    // Quoted first: valuesleftonline, like every call on r, ends the view that nextvalue gave.
    const std::string shown = quotedvalue(text);
    if (counts[0] < 0) valueoutofrange(r, 1, at, countnames[0], shown, countrange);
    if (valuesleftonline(r) == 0)
      infail(r, "its first line holds one value ('" + shown +
                    "'), not the number of IDs and the second number the counted form begins with");
  }
  const std::int64_t pastcounts = valuesleftonline(r);
  endrecord(r);
  const std::int32_t ngeno = counts[0];
  idcount count;
  recordshapes& lines = shapes.shapes;
  std::int64_t line = -1;  // line ends before the line of the values counted in online (-1: none yet)
  std::int32_t online = 0;
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::string_view text;
    if (!nextvalue(r, text)) tooshort(r, i, ngeno, pastcounts);
    if (r.lineends != line) {
      if (online > 0) noterun(lines, {online, false}, 1, line);
      line = r.lineends;
      online = 0;
    }
    ++online;
    std::int32_t id = 0;
    if (readvalueinteger(text, id) != numread::value)
      badvalue(r, 2, {line + 1, line + 1}, text, "ID", idrange, false);
    markcounted(m, id, count);
  }
  if (online > 0) {
    const std::int64_t after = valuesleftonline(r);
    const std::int32_t last = static_cast<std::int32_t>(std::min<std::int64_t>(online + after, std::numeric_limits<std::int32_t>::max()));
    if (lines.records == 0 || last >= usualvalues(lines))
      noterun(lines, {last, after > 0}, 1, line);
    else
      ++lines.records;
    shapes.pastcount = after > 0 || valuefollows(r);
  }
  shapes.idlines = true;
  return count;
}

// The counted stream form: ngeno, a number not used, then ngeno IDs.
idcount readcountedstream(inreader& r, const marking& m) {
  std::int32_t ngeno = 0;
  std::int32_t notused = 0;
  if (!nextint32le(r, ngeno) || !nextint32le(r, notused)) infail(r, "it ends before its count of IDs");
  if (ngeno < 0)
    infail(r, "it begins with the number of IDs " + inttextshort(ngeno) + ", out of the range " + std::string(countrange));
  idcount count;
  for (std::int32_t i = 0; i < ngeno; ++i) {
    std::int32_t id = 0;
    if (!nextint32le(r, id)) tooshort(r, i, ngeno, 0);
    markcounted(m, id, count);
  }
  return count;
}

}  // namespace

readnotes readgenofile(std::string_view filename, plinkqualifier plink, const typeidmap& idtocode,
                        typeindividuals& individuals, workteam& team, const chunking& sizes) {
  std::string name = filenameof(filename);
  const std::string lcname = lowerascii(name);
  genoform form = genoform::plaintext;
  if (plink != plinkqualifier::none)
    form = genoform::plink;
  else if (lcname.find("_tri") != std::string::npos)
    form = genoform::countedtext;
  else if (lcname.find("stream") != std::string::npos)
    form = genoform::countedstream;

  const std::size_t length = name.size();
  if (form == genoform::plink && length >= 4 && lcname.compare(length - 4, 4, ".bed") == 0)
    name.replace(length - 4, 4, ".fam");

  inreader r;
  inopen(r, "genotype file", name, readastext(form, plink));
  if (form != genoform::countedstream) skipbyteordermark(r);
  const marking m{idtocode, individuals};
  idcount count;
  fileshapes shapes{filetitle(r), 1, {}};
  switch (form) {
    case genoform::plink:
    case genoform::plaintext:
      count = readidlines(r, m, team, sizes, shapes);
      break;
    case genoform::countedtext:
      count = readcountedtext(r, m, shapes);
      break;
    case genoform::countedstream:
      count = readcountedstream(r, m);
      break;
  }
  inclose(r);
  return {std::move(shapes), passedoverin(r, count)};
}

}  // namespace tvx
