// The section walk (readcommandlines) and its sizing step (getmaxnumbervariables); see
// sections.h.
//
// Both passes make the same decisions on the same lines and write the same bookkeeping.
// The walk hands every line on in the shared buffer chrline, with a keyword first word
// lower-cased; the stored file keeps the case as written.
#include <algorithm>
#include <string>

#include "platform/textfmt.h"
#include "instruction/contentlines.h"
#include "instruction/keywords.h"
#include "instruction/namelists.h"
#include "instruction/numbers.h"
#include "instruction/rerror.h"
#include "instruction/sections.h"
#include "instruction/settings.h"

namespace tvx {

namespace {

// The sections whose content lines may begin with a keyword that is no section name.
bool ismultiline(std::int32_t code) {
  return code == kw_model || code == kw_pedfile || code == kw_datafile || code == kw_parfile ||
         code == kw_resfile || code == kw_regfile || code == kw_ermfile;
}

// True when word k of line iline has the given type and value (a missing word is type 0, value 0).
bool isword(const arguments& qvlarg, std::int32_t k, std::int32_t iline, std::int32_t type,
            std::int32_t value) {
  return wordtype(qvlarg, k, iline) == type && wordvalue(qvlarg, k, iline) == value;
}

// Stops the run unless MODEL content line iline (held in chrline) has one of the two shapes
// "trait ~ terms" and "trait ! weight field ~ terms". The weight keyword is checked first;
// the shape check needs word slots up to 5, so it runs only when some line has four words.
void weightchecks(const arguments& qvlarg, std::int32_t iline) {
  const std::string given(trimright(chrline));
  for (std::int32_t j = 1; j <= wordcount(qvlarg, iline); ++j)
    if (j != 3 && isword(qvlarg, j, iline, argtype_keyword, kw_weight))
      rerror("!WEIGHT not in correct place in MODEL section ", given,
             "Specify !WEIGHT after trait name in MODEL section ", iline);
  if (qvlarg.nmax <= 4) return;
  if (isword(qvlarg, 3, iline, argtype_keyword, kw_weight)) {
    if (!isword(qvlarg, 4, iline, argtype_text, 0) || !isword(qvlarg, 5, iline, argtype_delimiter, delim_tilde))
      rerror("Error in MODEL section with syntax !WEIGHT ", given,
             "No field name specified as argument of !WEIGHT", iline);
  } else if (!isword(qvlarg, 2, iline, argtype_delimiter, delim_tilde)) {
    rerror("Error in MODEL section", given, "!WEIGHT <field name weight> or ~ expected after trait name", 0);
  }
}

// One label scan of the sizing step: open from a section line of its keyword up to the next
// keyword-first line, keeping the largest label number of its lines.
struct labelscan {
  std::int32_t keyword;
  std::string prefix;
  std::int32_t& result;
  bool open = false;
  std::int32_t running = 0;
};

// The label number of word 1 of line iline when it is prefix followed by a whole number
// (the word cut to 19 characters and lower-cased first); false when it is not.
bool labelnumber(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t iline,
                 std::string_view prefix, std::int32_t& number) {
  const std::string label = lowerascii(fixtext(wordtext(instrfile, qvlarg, 1, iline), qualifierlength));
  if (label.compare(0, prefix.size(), prefix) != 0) return false;
  return readinteger(trimright(std::string_view(label).substr(prefix.size())), number) == numread::value;
}

// Takes line iline into a label scan: a keyword-first line closes an open scan and sets its
// result; a line whose first word is the scan's keyword opens a closed one.
void scanline(labelscan& scan, const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t iline) {
  const bool keywordfirst = wordtype(qvlarg, 1, iline) == argtype_keyword;
  if (scan.open) {
    if (keywordfirst) {
      scan.open = false;
      scan.result = scan.running;
      return;
    }
    std::int32_t number = 0;
    if (labelnumber(instrfile, qvlarg, iline, scan.prefix, number)) scan.running = std::max(scan.running, number);
  } else if (keywordfirst && wordvalue(qvlarg, 1, iline) == scan.keyword) {
    scan.open = true;
    scan.running = 0;
  }
}

}  // namespace

void getmaxnumbervariables(const qvlinstrfile& instrfile, const arguments& qvlarg) {
  typedirinformation& d = dirinformation;
  d.maxnumberargm = 0;
  d.nsnplabel = 0;
  d.nreglabel = 0;
  labelscan snp{kw_snpfile, "snp", d.nsnplabel};
  labelscan reg{kw_regfile, "reg", d.nreglabel};
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline) {
    d.maxnumberargm = std::max(d.maxnumberargm, wordcount(qvlarg, iline));
    scanline(snp, instrfile, qvlarg, iline);
    scanline(reg, instrfile, qvlarg, iline);
  }
  d.maxnumberargm = std::max({d.maxnumberargm, d.nsnplabel, d.nreglabel, traitname.n, 10});
  allocatequalifiers(d.qualifier_values, d.maxnumberargm);
}

void readcommandlines(const qvlinstrfile& instrfile, const arguments& qvlarg) {
  bool multiline = false;
  std::int32_t nowcmd = 0, prevcmd = 0;
  for (std::int32_t iline = 1; iline <= instrfile.nlines; ++iline) {
    getrow(iline, instrfile, chrline);
    const bool keywordfirst = wordtype(qvlarg, 1, iline) == argtype_keyword;
    if (keywordfirst) {
      std::int32_t fst = 1, last = 0;
      getnextword(chrline, fst, last);
      for (std::int32_t c = 1; c <= last; ++c)
        if (chrline[c - 1] >= 'A' && chrline[c - 1] <= 'Z') chrline[c - 1] = static_cast<char>(chrline[c - 1] - 'A' + 'a');
      if (issectionname(chrline.substr(0, last))) multiline = false;
    }

    if (!keywordfirst || multiline) {
      addlineactions(instrfile, chrline, nowcmd, iline, qvlarg, prevcmd);
      if (nowcmd == kw_model) weightchecks(qvlarg, iline);
      continue;
    }

    const std::int32_t c = wordvalue(qvlarg, 1, iline);
    nowcmd = c;
    multiline = ismultiline(c);
    firstline[c] = iline;
    cmdline[c] = iline;
    cmdgiven[c] = true;
    if (prevcmd > 0) lastline[prevcmd] = iline - 1;
    prevcmd = c;
    if (dirinformation.qualifier_values.allocated)
      commandactions(instrfile, chrline, nowcmd, iline, qvlarg);
    else if (iline == instrfile.nlines)
      getmaxnumbervariables(instrfile, qvlarg);
  }
}

}  // namespace tvx
