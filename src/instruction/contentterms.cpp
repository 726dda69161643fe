// What the fixed-term and the random-term rules of MODEL lines share: the covariable table
// name test (istablename), the pair test of two terms joined by "*" (snested), the
// classification of a term word with its datcoltrait mark, and the repeat lookup and
// registration of a term or a pair.
//
// datcoltrait columns: integer fields 1..n(intname), then alphanumeric fields, then real
// fields, each by its index, with the counts of the lists as the MODEL line is stored.
// A pair's entry is its written span, first column of the first word to last column of the
// second, blanks and "*" as written.
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/rerror.h"
#include "instruction/settings.h"

namespace tvx::content {

namespace {

constexpr std::size_t givenwordlength = 100;  // the pair span as held for the lookup
constexpr std::size_t maxtermlength = 19;     // longest pair span a term may have

}  // namespace

bool istablename(std::string_view term) {
  if (term.size() <= 3) return false;
  if (lowerascii(term.substr(0, 3)) != "cvr") return false;
  return term.find_first_not_of("1234567890 ", 3) == std::string_view::npos;
}

void snested(std::string_view line, const arguments& qvlarg, std::int32_t iarg, std::int32_t iline,
             bool& interaction, std::int32_t& nestedstart, std::int32_t& nestedend,
             std::string& givenword) {
  interaction = false;
  const std::int32_t nwords = haswordat(qvlarg, 1, iline) ? qvlarg.n[iline] : 0;
  std::int32_t direction = 0;
  if (iarg == 1) {
    if (nwords >= 2 && isstarword(line, qvlarg, 2, iline)) direction = 2;
  } else if (iarg == nwords) {
    if (isstarword(line, qvlarg, iarg - 1, iline)) direction = -2;
  } else {
    if (isstarword(line, qvlarg, iarg - 1, iline)) direction = -2;
    if (isstarword(line, qvlarg, iarg + 1, iline)) direction = 2;
  }
  if (direction == 0) return;

  // A "*" as the line's last word leaves the pair without its second word.
  if (direction == 2 && iarg + 2 > nwords) rerror("Error in MODEL section", line, line, iline);
  interaction = true;
  nestedstart = direction == -2 ? -2 : 0;
  nestedend = direction == 2 ? 2 : 0;
  const std::int32_t first = wordfirstpos(qvlarg, iarg + nestedstart, iline);
  const std::int32_t last = wordlastpos(qvlarg, iarg + nestedend, iline);
  if (first < 1 || last < first) internalerror("model-term pair without its first word");
  givenword = fixtext(line.substr(first - 1, last - first + 1), givenwordlength);
  if (trimright(givenword).size() > maxtermlength)
    rerror("Nested-regression term > 19 characters (too long)", givenword, "", 0);
}

std::int32_t classifyterm(modelline& m, std::int32_t iarg, const char* unknownmsg) {
  const std::string_view word = wordat(m.origline, m.qvlarg, iarg, m.iline);
  std::int32_t kind = 0, column = 0, index = 0;
  if ((index = findnamenumber(word, m.instrfile, intname)) > 0) {
    kind = argtype_intfield;
    column = index;
  } else if ((index = findnamenumber(word, m.instrfile, realname)) > 0) {
    kind = argtype_realfield;
    column = intname.n + alphaname.n + index;
  } else if (alphaname.allocated && (index = findnamenumber(word, m.instrfile, alphaname)) > 0) {
    kind = argtype_alphafield;
    column = intname.n + index;
  } else if (istablename(word)) {
    kind = argtype_tablename;
  } else {
    rerror(unknownmsg, word, "", 0);
  }
  m.largtype[iarg] = kind;
  // A line whose first word was taken as no trait has no row to mark.
  if (column > 0 && m.hastrait) setsparse(dirinformation.datcoltrait, m.itrreal, column, 1);
  return kind;
}

void registerterm(modelline& m, nameslist& list, std::int32_t iarg, bool interaction,
                  std::int32_t nestedstart, const char* threewaymsg) {
  const std::int32_t nwords = static_cast<std::int32_t>(m.largtype.size()) - 1;
  std::int32_t lastword = iarg;
  if (interaction) {
    if (nestedstart != 0) return;  // second word: the pair was handled at its first word
    if (iarg + 3 <= nwords && m.largtype[iarg + 3] == argtype_delimiter &&
        m.largvalue[iarg + 3] == delim_star)
      rerror(threewaymsg, m.origline, "", 0);
    const std::string first(wordat(m.origline, m.qvlarg, iarg, m.iline));
    const std::string second(wordat(m.origline, m.qvlarg, iarg + 2, m.iline));
    if (findnamenumber(first + "*" + second, m.instrfile, list) > 0 ||
        findnamenumber(second + "*" + first, m.instrfile, list) > 0)
      return;
    lastword = iarg + 2;
  } else if (findnamenumber(wordat(m.origline, m.qvlarg, iarg, m.iline), m.instrfile, list) > 0) {
    return;
  }
  storenamepositions(m.instrfile, list, m.origline, m.iline, wordfirstpos(m.qvlarg, iarg, m.iline),
                     wordlastpos(m.qvlarg, lastword, m.iline), false, iarg);
}

}  // namespace tvx::content
