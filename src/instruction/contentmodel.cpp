// MODEL content lines: the head that counts traits and weights, the word walk that decides
// which rules take each word, and the trait and weight field rules.
//
// A MODEL line reads: trait [! weight field] ~ fixed terms [random random terms]; a trait
// written as a keyword or a number stops the run. The walk visits the words in order with
// four flags (tilde, weighing, random, insnp), all false at the start of each line; fixed
// and random terms go to contentfixed.cpp / contentrandom.cpp.
// Lists filled here: traitname (one entry per MODEL line, in line order) and weightname (each
// weight field once, at its first line).
#include "platform/textfmt.h"
#include "instruction/content.h"
#include "instruction/keywords.h"
#include "instruction/rerror.h"
#include "instruction/settings.h"

namespace tvx::content {

namespace {

// The line's syntax error of the section walk: no "~" where one belongs. Line number 0.
[[noreturn]] void modelsyntaxerror(std::string_view origline) {
  rerror("Error in MODEL section", trimright(origline), modelsyntaxhint, 0);
}

// Trait word k, storing pass: the word must be a real DATAFILE field declared above and not
// yet the trait of another line; it becomes the line's trait. The head counted one trait per
// line, so a second trait word on the line is the walk's syntax error. (Only a file whose
// lines all have three words or fewer gets here with one: the walk checks every other file in
// the counting pass, after this call, with its own messages.)
void traitword(modelline& m, std::int32_t k, bool& traittaken) {
  if (!traitname.allocated) return;
  if (traittaken) modelsyntaxerror(m.origline);
  traittaken = true;
  const std::string_view word = wordat(m.origline, m.qvlarg, k, m.iline);
  const std::int32_t ireal = findnamenumber(word, m.instrfile, realname);
  if (ireal == 0) rerror("Trait in MODEL not in datafile ", word, "", 0);
  m.itrreal = ireal;
  m.hastrait = true;
  if (findnamenumber(word, m.instrfile, traitname) > 0)
    rerror(" Trait specified in MODEL more than once: ", word, "", 0);
  storenamepositions(m.instrfile, traitname, m.origline, m.iline, wordfirstpos(m.qvlarg, k, m.iline),
                     wordlastpos(m.qvlarg, k, m.iline), false, k);
}

// Weight field word k, storing pass: the word must be a real DATAFILE field declared above;
// it is listed once. The head counted one weight field per keyword "weight", so a weight
// field word that does not directly follow that keyword (as in "! missing x") is the walk's
// syntax error, reachable only as for a second trait word.
void weightword(modelline& m, std::int32_t k) {
  if (!weightname.allocated) return;
  if (!(wordtype(m.qvlarg, k - 1, m.iline) == argtype_keyword &&
        wordvalue(m.qvlarg, k - 1, m.iline) == kw_weight))
    modelsyntaxerror(m.origline);
  const std::string_view word = wordat(m.origline, m.qvlarg, k, m.iline);
  if (findnamenumber(word, m.instrfile, realname) == 0) rerror("Unknown weight variable found", word, "", 0);
  storenamepositions(m.instrfile, weightname, m.origline, m.iline, wordfirstpos(m.qvlarg, k, m.iline),
                     wordlastpos(m.qvlarg, k, m.iline), false, k);
}

// Stops the run when the line reads "trait ~ ..." or "trait ! weight ..." with a trait word
// that is a keyword or a number: such a word is no name, so the line would name no trait,
// and the model reader, which ends its walk at a keyword first word, would drop this and
// every later MODEL line. Runs first on the line in the counting pass, before anything of
// the line is counted. Other lines keep the walk's syntax checks.
void traitnamecheck(std::string_view origline, std::int32_t iline, const arguments& qvlarg) {
  auto is = [&](std::int32_t k, std::int32_t type, std::int32_t value) {
    return wordtype(qvlarg, k, iline) == type && wordvalue(qvlarg, k, iline) == value;
  };
  const bool traitline = is(2, argtype_delimiter, delim_tilde) ||
                         (is(2, argtype_delimiter, delim_excl) && is(3, argtype_keyword, kw_weight));
  if (!traitline) return;
  const std::int32_t type = wordtype(qvlarg, 1, iline);
  if (type == argtype_keyword || type == argtype_integer || type == argtype_real)
    rerror("Trait name in MODEL section is a keyword or a number",
           "Rename the trait in the DATAFILE and MODEL sections", origline, iline);
}

}  // namespace

void modelbranch(const qvlinstrfile& instrfile, std::string_view origline, std::int32_t iline,
                 const arguments& qvlarg) {
  const std::int32_t nargline = wordcount(qvlarg, iline);
  if (nargline >= 2) traitnamecheck(origline, iline, qvlarg);
  modelline m{instrfile, origline, qvlarg, iline, {}, {}};
  m.largtype.assign(static_cast<std::size_t>(nargline) + 1, 0);
  m.largvalue.assign(static_cast<std::size_t>(nargline) + 1, 0);
  for (std::int32_t k = 1; k <= nargline; ++k) {
    m.largtype[k] = wordtype(qvlarg, k, iline);
    m.largvalue[k] = wordvalue(qvlarg, k, iline);
  }

  // Head: room for the line's trait and for one weight field per keyword "weight".
  if (!traitname.allocated) ++traitname.n;
  if (!weightname.allocated)
    for (std::int32_t k = 1; k <= nargline; ++k)
      if (wordtype(qvlarg, k, iline) == argtype_keyword && wordvalue(qvlarg, k, iline) == kw_weight)
        ++weightname.n;

  bool tilde = false, weighing = false, random = false, insnp = false, traittaken = false;
  for (std::int32_t k = 1; k <= nargline; ++k) {
    const std::int32_t type = wordtype(qvlarg, k, iline);
    const std::int32_t value = wordvalue(qvlarg, k, iline);
    if (!tilde && value == 0) {
      if (!weighing)
        traitword(m, k, traittaken);
      else
        weightword(m, k);
    }
    if (type == argtype_delimiter && value == delim_tilde) {
      tilde = true;
      weighing = false;
    }
    if (type == argtype_delimiter && value == delim_excl && !tilde) weighing = true;
    if (tilde && !random && type > argtype_delimiter) fixedterm(m, k);
    if (type == argtype_keyword && value == kw_random) random = true;
    if (type == argtype_keyword && value == kw_snp && !insnp && random) insnp = true;
    if (random && !insnp && value == 0) randomterm(m, k);
    if (type == argtype_delimiter && value == delim_close && insnp) insnp = false;
    if (value == kw_and && !randomname.allocated) ++dirinformation.no_and;
  }
}

}  // namespace tvx::content
