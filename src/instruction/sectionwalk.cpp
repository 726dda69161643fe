// The section walk (walksections) and its sizing step (sizequalifiertable); see sections.h.
//
// Both passes make the same decisions on the same lines and write the same bookkeeping.
// The walk hands every line on with a keyword first word lower-cased; the store keeps the
// case as written.
#include <algorithm>
#include <string>

#include "platform/textfmt.h"
#include "instruction/contentlines.h"
#include "instruction/inputerror.h"
#include "instruction/numbers.h"
#include "instruction/sections.h"

namespace tvx {

namespace {

// The sections whose content lines may begin with a keyword that is no section name.
bool ismultiline(std::int32_t code) {
  return code == kw_model || code == kw_pedfile || code == kw_datafile || code == kw_parfile ||
         code == kw_resfile || code == kw_regfile || code == kw_ermfile;
}

// Stops the run unless MODEL content line iline (held in line) has one of the two shapes
// "trait ~ terms" and "trait ! weight field ~ terms". The weight keyword is checked first;
// the shape check needs word slots up to 5, so it runs only when some line has four words.
void weightchecks(const wordtable& words, std::string_view line, std::int32_t iline) {
  const std::string given(trimright(line));
  for (std::int32_t j = 1; j <= wordcount(words, iline); ++j)
    if (j != 3 && iskeyword(words, j, iline, kw_weight))
      reportinputerror("!WEIGHT not in correct place in MODEL section ", given,
                       "Specify !WEIGHT after trait name in MODEL section ", iline);
  if (words.nmax <= 4) return;
  if (iskeyword(words, 3, iline, kw_weight)) {
    const wordentry& field = wordat(words, 4, iline);
    if (!(field.kind == wordkind::text && field.value == 0) || !isdelimiterword(words, 5, iline, delimiter::tilde))
      reportinputerror("Error in MODEL section with syntax !WEIGHT ", given,
                       "No field name specified as argument of !WEIGHT", iline);
  } else if (!isdelimiterword(words, 2, iline, delimiter::tilde)) {
    reportinputerror("Error in MODEL section", given, modelsyntaxhint, 0);
  }
}

// One label scan of the sizing step: open from a section line of its keyword up to the next
// keyword-first line, keeping the largest label number of its lines.
struct labelscan {
  std::int32_t keyword;
  std::string_view prefix;
  std::int32_t& result;
  bool open = false;
  std::int32_t running = 0;
};

// The label number of word 1 of line iline when its short form is prefix followed by a whole
// number; false when it is not.
bool labelnumber(const instructionreader& r, std::int32_t iline, std::string_view prefix, std::int32_t& number) {
  const std::string label = shortfirstword(r, iline);
  if (label.compare(0, prefix.size(), prefix) != 0) return false;
  return readinteger(trimright(std::string_view(label).substr(prefix.size())), number) == numread::value;
}

// Takes line iline into a label scan: a keyword-first line closes an open scan and sets its
// result; a line whose first word is the scan's keyword opens a closed one.
void scanline(labelscan& scan, const instructionreader& r, std::int32_t iline) {
  const bool keywordfirst = wordat(r.words, 1, iline).kind == wordkind::keyword;
  if (scan.open) {
    if (keywordfirst) {
      scan.open = false;
      scan.result = scan.running;
      return;
    }
    std::int32_t number = 0;
    if (labelnumber(r, iline, scan.prefix, number)) scan.running = std::max(scan.running, number);
  } else if (keywordfirst && wordat(r.words, 1, iline).value == scan.keyword) {
    scan.open = true;
    scan.running = 0;
  }
}

}  // namespace

void sizequalifiertable(instructionreader& r) {
  instructionsettings& s = r.settings;
  s.maxnumberargm = 0;
  s.nsnplabel = 0;
  s.nreglabel = 0;
  labelscan snp{kw_snpfile, "snp", s.nsnplabel};
  labelscan reg{kw_regfile, "reg", s.nreglabel};
  for (std::int32_t iline = 1; iline <= r.store.nlines; ++iline) {
    s.maxnumberargm = std::max(s.maxnumberargm, wordcount(r.words, iline));
    scanline(snp, r, iline);
    scanline(reg, r, iline);
  }
  s.maxnumberargm = std::max({s.maxnumberargm, s.nsnplabel, s.nreglabel, r.names.traits.n, 10});
  sizequalifiers(s.qualifiervalues, s.maxnumberargm);
}

void walksections(instructionreader& r) {
  bool multiline = false;
  std::int32_t section = 0;
  std::string line;
  for (std::int32_t iline = 1; iline <= r.store.nlines; ++iline) {
    line.assign(linetext(r.store, iline));
    const wordentry& first = wordat(r.words, 1, iline);
    const bool keywordfirst = first.kind == wordkind::keyword;
    if (keywordfirst) {
      const std::int32_t last = first.lastpos;
      line.replace(0, last, lowerascii(std::string_view(line).substr(0, last)));
      if (issectionname(std::string_view(line).substr(0, last))) multiline = false;
    }

    if (!keywordfirst || multiline) {
      contentline(r, line, iline, section);
      if (section == kw_model) weightchecks(r.words, line, iline);
      continue;
    }

    const std::int32_t previous = section;
    section = first.value;
    multiline = ismultiline(section);
    sectionbook& b = r.sections;
    b.firstline[section] = iline;
    b.line[section] = iline;
    b.given[section] = true;
    if (previous > 0) b.lastline[previous] = iline - 1;
    if (r.pass == readerpass::storing) {
      if (r.endswithsectionline) sectionaction(r, line, iline, section);
    } else if (iline == r.store.nlines) {
      sizequalifiertable(r);
      r.endswithsectionline = true;
    }
  }
}

}  // namespace tvx
