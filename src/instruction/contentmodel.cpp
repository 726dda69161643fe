// MODEL content lines: the head that counts traits and weights, the word walk that decides
// which rules take each word, and the trait and weight field rules.
//
// A MODEL line reads: trait [! weight field] ~ fixed terms [random random terms]; a trait
// written as a keyword or a number stops the run. The walk visits the words in order with
// four flags (tilde, weighing, random, insnp), all false at the start of each line; fixed
// and random terms go to contentfixed.cpp / contentrandom.cpp.
// Lists filled here: traits (one entry per MODEL line, in line order) and weights (each
// weight field once, at its first line).
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/inputerror.h"

namespace tvx::content {

namespace {

// The line's syntax error of the section walk: no "~" where one belongs. Line number 0.
[[noreturn]] void modelsyntaxerror(std::string_view line) {
  reportinputerror("Error in MODEL section", trimright(line), modelsyntaxhint, 0);
}

// Trait word k, storing pass: the word must be a real DATAFILE field declared above and not
// yet the trait of another line; it becomes the line's trait. The head counted one trait per
// line, so a second trait word on the line is the walk's syntax error. (Only a file whose
// lines all have three words or fewer gets here with one: the walk checks every other file in
// the counting pass, after this call, with its own messages.)
void traitword(modelline& m, std::int32_t k, bool& traittaken) {
  if (m.r.pass == readerpass::counting) return;
  if (traittaken) modelsyntaxerror(m.line);
  traittaken = true;
  const std::string_view word = wordin(m.line, m.r.words, k, m.iline);
  const std::int32_t ireal = findname(word, m.r.store, m.r.names.realfields);
  if (ireal == 0) reportinputerror("Trait in MODEL not in datafile ", word, "", 0);
  m.traitreal = ireal;
  m.hastrait = true;
  if (findname(word, m.r.store, m.r.names.traits) > 0)
    reportinputerror(" Trait specified in MODEL more than once: ", word, "", 0);
  const wordentry& w = wordat(m.r.words, k, m.iline);
  addname(m.r.store, m.r.names.traits, m.line, m.iline, w.firstpos, w.lastpos, namerepeat::ignored);
}

// Weight field word k, storing pass: the word must be a real DATAFILE field declared above;
// it is listed once. The head counted one weight field per keyword "weight", so a weight
// field word that does not directly follow that keyword (as in "! missing x") is the walk's
// syntax error, reachable only as for a second trait word.
void weightword(modelline& m, std::int32_t k) {
  if (m.r.pass == readerpass::counting) return;
  if (!iskeyword(m.r.words, k - 1, m.iline, kw_weight)) modelsyntaxerror(m.line);
  const std::string_view word = wordin(m.line, m.r.words, k, m.iline);
  if (findname(word, m.r.store, m.r.names.realfields) == 0)
    reportinputerror("Unknown weight variable found", word, "", 0);
  const wordentry& w = wordat(m.r.words, k, m.iline);
  addname(m.r.store, m.r.names.weights, m.line, m.iline, w.firstpos, w.lastpos, namerepeat::ignored);
}

// Stops the run when the line reads "trait ~ ..." or "trait ! weight ..." with a trait word
// that is a keyword or a number: such a word is no name, so the line would name no trait,
// and the model reader, which ends its walk at a keyword first word, would drop this and
// every later MODEL line. Runs first on the line in the counting pass, before anything of
// the line is counted. Other lines keep the walk's syntax checks.
void traitnamecheck(std::string_view line, std::int32_t iline, const wordtable& words) {
  const bool weighted =
      isdelimiterword(words, 2, iline, delimiter::exclamation) && iskeyword(words, 3, iline, kw_weight);
  const bool traitline = isdelimiterword(words, 2, iline, delimiter::tilde) || weighted;
  if (!traitline) return;
  const wordkind kind = wordat(words, 1, iline).kind;
  if (kind == wordkind::keyword || kind == wordkind::integer || kind == wordkind::real)
    reportinputerror("Trait name in MODEL section is a keyword or a number",
                     "Rename the trait in the DATAFILE and MODEL sections", line, iline);
}

}  // namespace

void modelbranch(instructionreader& r, std::string_view line, std::int32_t iline) {
  const wordtable& words = r.words;
  const std::int32_t nargline = wordcount(words, iline);
  if (nargline >= 2) traitnamecheck(line, iline, words);
  modelline m{r, line, iline, {}};
  m.kinds.assign(static_cast<std::size_t>(nargline) + 1, wordkind::integer);
  for (std::int32_t k = 1; k <= nargline; ++k) m.kinds[k] = wordat(words, k, iline).kind;

  // Head: room for the line's trait and for one weight field per keyword "weight".
  if (r.pass == readerpass::counting) {
    ++r.names.traits.n;
    for (std::int32_t k = 1; k <= nargline; ++k)
      if (iskeyword(words, k, iline, kw_weight)) ++r.names.weights.n;
  }

  bool tilde = false, weighing = false, random = false, insnp = false, traittaken = false;
  for (std::int32_t k = 1; k <= nargline; ++k) {
    const wordkind kind = wordat(words, k, iline).kind;
    const std::int32_t value = wordat(words, k, iline).value;
    if (!tilde && value == 0) {
      if (!weighing)
        traitword(m, k, traittaken);
      else
        weightword(m, k);
    }
    if (isdelimiterword(words, k, iline, delimiter::tilde)) {
      tilde = true;
      weighing = false;
    }
    if (isdelimiterword(words, k, iline, delimiter::exclamation) && !tilde) weighing = true;
    // Fixed terms are text words and real numbers: the kinds above delimiter.
    if (tilde && !random && (kind == wordkind::real || kind == wordkind::text)) fixedterm(m, k);
    if (iskeyword(words, k, iline, kw_random)) random = true;
    if (iskeyword(words, k, iline, kw_snp) && !insnp && random) insnp = true;
    if (random && !insnp && value == 0) randomterm(m, k);
    if (isdelimiterword(words, k, iline, delimiter::close) && insnp) insnp = false;
    if (value == kw_and && r.pass == readerpass::counting) ++r.settings.nand;
  }
}

}  // namespace tvx::content
