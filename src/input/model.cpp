// The genetic effects of the model and their effect-trait codes.
//
// Entry point: readmodel, which returns the effect-trait codes and the data-file columns
// (modelcodes). The MODEL lines after the last MODEL section line are walked up to the first
// line whose first word is a keyword (or the last logical line). Word 1 of a line names its
// trait; a line whose first word is no trait adds nothing. An integer data
// field that stands inside the parentheses after the keyword g is a genetic effect;
// genetic effects are numbered by first appearance, effect-trait codes by first appearance
// of the pair. The data-file column of a field is its declaration line minus the DATAFILE
// section line, so every DATAFILE content line counts, whatever its type.
#include <string>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/input.h"

namespace tvx {

namespace {

constexpr std::size_t efftrlabelwidth = 38;
constexpr std::size_t namewidth = 19;

// Stops the run when the data-file column of a field lies outside the nfields values of a
// data record (which several DATAFILE sections can cause).
void checkcolumn(std::int32_t column, std::int32_t nfields, const std::string& name) {
  if (column >= 1 && column <= nfields) return;
  io::writefree(io::unit_screen,
                {"ERROR in DATAFILE section: column " + inttextshort(column) + " of field " + name +
                 " lies outside the " + inttextshort(nfields) + " fields of a data record"});
  stoprun();
}

}  // namespace

modelcodes readmodel(const instructions& instr) {
  const instructionstore& store = instr.store;
  const wordtable& words = instr.words;
  const fieldnames& names = instr.names;
  const std::int32_t ilinemodel = instr.sections.line[kw_model];
  const std::int32_t ilinedatafile = instr.sections.line[kw_datafile];
  const std::int32_t ntraits = names.traits.n;
  const std::int32_t nint = names.integerfields.n;
  modelcodes model;
  typeefftrait& efftrait = model.efftrait;
  datacolumns& columns = model.columns;
  allocatesparse(efftrait.efftr2code, nint, names.realfields.n);
  columns.nfields = nint + names.alphafields.n + names.realfields.n;

  // Trait columns first: every trait has one, and a trait that is no DATAFILE real field
  // stops the run before anything is indexed by it.
  allocate1(columns.trait, ntraits, std::int32_t{0});
  for (std::int32_t t = 1; t <= ntraits; ++t) {
    const std::string name = nametext(store, names.traits, t);
    const std::int32_t r = findname(name, store, names.realfields);
    if (r == 0) {
      io::writefree(io::unit_screen, {" Trait not found in DATAFILE section. Check ", fixtext(name, namewidth)});
      stoprun();
    }
    columns.trait[t] = names.realfields.entries[r].line - ilinedatafile;
  }

  table1<std::int32_t> geneff;    // integer field -> genetic effect
  table1<std::int32_t> fieldgen;  // integer field -> data-file column
  allocate1(geneff, nint, std::int32_t{0});
  allocate1(fieldgen, nint, std::int32_t{0});
  table1<std::string> efflabel;  // genetic effect -> name (at most one per integer field)
  table1<std::string> trlabel;   // trait -> name
  allocate1(efflabel, nint, std::string());
  allocate1(trlabel, ntraits, std::string());
  std::int32_t neffects = 0;
  std::int32_t nefftr = 0;

  for (std::int32_t iline = ilinemodel + 1; iline <= store.nlines; ++iline) {
    const std::int32_t nwords = wordcount(words, iline);
    if (nwords >= 1 && wordat(words, 1, iline).kind == wordkind::keyword) break;
    const std::string trait = wordtext(store, words, 1, iline);
    const std::int32_t t = findname(trait, store, names.traits);
    if (t == 0) continue;
    if (trlabel[t].empty()) trlabel[t] = trait;

    bool ing = false;          // inside a g group
    std::int32_t ibrackopen = 0;
    for (std::int32_t k = 1; k <= nwords; ++k) {
      if (!ing) {
        ing = iskeyword(words, k, iline, kw_g);
        continue;
      }
      if (isdelimiterword(words, k, iline, delimiter::open)) ++ibrackopen;
      if (isdelimiterword(words, k, iline, delimiter::close)) --ibrackopen;
      if (ibrackopen == 0) {
        ing = false;
        continue;
      }
      if (wordat(words, k, iline).kind != wordkind::intfield) continue;
      const std::string effect = wordtext(store, words, k, iline);
      const std::int32_t i = findname(effect, store, names.integerfields);
      if (i == 0) continue;
      if (geneff[i] == 0) {
        geneff[i] = ++neffects;
        fieldgen[i] = names.integerfields.entries[i].line - ilinedatafile;
      }
      const std::int32_t e = geneff[i];
      if (efflabel[e].empty()) efflabel[e] = effect;
      if (efftrait.efftr2code(e, t) == 0) setsparse(efftrait.efftr2code, e, t, ++nefftr);
    }
  }

  efftrait.ntraits = ntraits;
  efftrait.neffects = neffects;
  allocate1(columns.effect, neffects, std::int32_t{0});
  for (std::int32_t i = 1; i <= nint; ++i)
    if (geneff[i] != 0) columns.effect[geneff[i]] = fieldgen[i];

  for (std::int32_t e = 1; e <= neffects; ++e)
    checkcolumn(columns.effect[e], columns.nfields, efflabel[e]);
  for (std::int32_t t = 1; t <= ntraits; ++t)
    checkcolumn(columns.trait[t], columns.nfields, nametext(store, names.traits, t));

  efftrait.nefftr = nefftr;
  allocate2(efftrait.code2efftr, 2, nefftr, 0);
  efftrait.label.assign(static_cast<std::size_t>(nefftr) + 1, std::string(efftrlabelwidth, ' '));
  // Only the pairs that have a code are held, by effect and then trait.
  for (std::int32_t e = 1; e <= neffects; ++e) {
    for (const auto& [t, c] : efftrait.efftr2code.rows[static_cast<std::size_t>(e)]) {
      efftrait.code2efftr(1, c) = e;
      efftrait.code2efftr(2, c) = t;
      efftrait.label[static_cast<std::size_t>(c)] =
          fixtext(std::string(trimright(efflabel[e])) + "_" +
                      std::string(trimright(trlabel[t])),
                  efftrlabelwidth);
    }
  }
  return model;
}

}  // namespace tvx
