// What the fixed-term and the random-term rules of MODEL lines share: the covariable table
// name test (istablename), the pair test of two terms joined by "*" (findpair), the
// classification of a term word with its datcoltrait mark, and the repeat lookup and
// registration of a term or a pair.
//
// datcoltrait columns: integer fields 1..n(integer fields), then alphanumeric fields, then
// real fields, each by its number, with the counts of the lists as the MODEL line is stored.
// A pair's entry is its written span, first column of the first word to last column of the
// second, blanks and "*" as written.
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

namespace {

constexpr std::size_t givenwordlength = 100;  // the pair span as held for the length check
constexpr std::size_t maxtermlength = 19;     // longest pair span a term may have

// The datcoltrait column of a DATAFILE field; 0 for a word that names none.
std::int32_t datacolumn(const fieldnames& names, const fieldref& field) {
  switch (field.kind) {
    case wordkind::intfield:
      return field.index;
    case wordkind::alphafield:
      return names.integerfields.n + field.index;
    case wordkind::realfield:
      return names.integerfields.n + names.alphafields.n + field.index;
    default:
      return 0;
  }
}

}  // namespace

bool istablename(std::string_view term) {
  if (term.size() <= 3) return false;
  if (lowerascii(term.substr(0, 3)) != "cvr") return false;
  return term.find_first_not_of("1234567890 ", 3) == std::string_view::npos;
}

pairplace findpair(std::string_view line, const wordtable& words, std::int32_t k, std::int32_t iline) {
  const std::int32_t nwords = wordcount(words, iline);
  pairplace place = pairplace::none;
  if (k == 1) {
    if (nwords >= 2 && isstarword(line, words, 2, iline)) place = pairplace::first;
  } else if (k == nwords) {
    if (isstarword(line, words, k - 1, iline)) place = pairplace::second;
  } else {
    if (isstarword(line, words, k - 1, iline)) place = pairplace::second;
    if (isstarword(line, words, k + 1, iline)) place = pairplace::first;
  }
  if (place == pairplace::none) return place;

  // A "*" as the line's last word leaves the pair without its second word.
  if (place == pairplace::first && k + 2 > nwords) reportinputerror("Error in MODEL section", line, line, iline);
  const std::int32_t first = wordat(words, place == pairplace::second ? k - 2 : k, iline).firstpos;
  const std::int32_t last = wordat(words, place == pairplace::first ? k + 2 : k, iline).lastpos;
  if (first < 1 || last < first) internalerror("model-term pair without its first word");
  const std::string span = fixtext(line.substr(first - 1, last - first + 1), givenwordlength);
  if (trimright(span).size() > maxtermlength)
    reportinputerror("Nested-regression term > 19 characters (too long)", span, "", 0);
  return place;
}

wordkind classifyterm(modelline& m, std::int32_t k, std::string_view unknownmsg) {
  const std::string_view word = wordin(m.line, m.r.words, k, m.iline);
  const fieldref field = findfield(word, m.r.store, m.r.names);
  wordkind kind = field.kind;
  if (kind == wordkind::text) {
    if (!istablename(word)) reportinputerror(unknownmsg, word, "", 0);
    kind = wordkind::tablename;
  }
  m.kinds[k] = kind;
  // A line whose first word was taken as no trait has no row to mark.
  const std::int32_t column = datacolumn(m.r.names, field);
  if (column > 0 && m.hastrait) setsparse(m.r.settings.datcoltrait, m.traitreal, column, 1);
  return kind;
}

void registerterm(modelline& m, namelist& list, std::int32_t k, pairplace place, std::string_view threewaymsg) {
  std::int32_t lastword = k;
  if (place == pairplace::second) return;  // the pair was handled at its first word
  if (place == pairplace::first) {
    if (isdelimiterword(m.r.words, k + 3, m.iline, delimiter::star))
      reportinputerror(threewaymsg, m.line, "", 0);
    const std::string first(wordin(m.line, m.r.words, k, m.iline));
    const std::string second(wordin(m.line, m.r.words, k + 2, m.iline));
    if (findname(first + "*" + second, m.r.store, list) > 0 || findname(second + "*" + first, m.r.store, list) > 0)
      return;
    lastword = k + 2;
  } else if (findname(wordin(m.line, m.r.words, k, m.iline), m.r.store, list) > 0) {
    return;
  }
  addname(m.r.store, list, m.line, m.iline, wordat(m.r.words, k, m.iline).firstpos,
          wordat(m.r.words, lastword, m.iline).lastpos, namerepeat::ignored);
}

}  // namespace tvx::content
