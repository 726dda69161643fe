// The genetic effects of the model and their effect-trait codes.
//
// Entry point: readmodel. The MODEL lines after the last MODEL section line are walked up
// to the first line whose first word is a keyword (or the last logical line). Word 1 of a
// line names its trait; a line whose first word is no trait adds nothing. An integer data
// field that stands inside the parentheses after the keyword g is a genetic effect;
// genetic effects are numbered by first appearance, effect-trait codes by first appearance
// of the pair. The data-file column of a field is its declaration line minus the DATAFILE
// section line, so every DATAFILE content line counts, whatever its type.
#include <string>
#include <vector>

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

void readmodel(const qvlinstrfile& instrfile, const arguments& qvlarg, typeefftrait& efftrait) {
  const std::int32_t ilinemodel = cmdline[kw_model];
  const std::int32_t ilinedatafile = cmdline[kw_datafile];
  const std::int32_t ntraits = traitname.n;
  efftrait = typeefftrait{};
  allocatesparse(efftrait.efftr2code, intname.n, realname.n);

  // Trait columns first: every trait has one, and a trait that is no DATAFILE real field
  // stops the run before anything is indexed by it.
  datfile.nfieldstr = ntraits;
  datfile.fieldstr.assign(static_cast<std::size_t>(ntraits) + 1, 0);
  for (std::int32_t t = 1; t <= ntraits; ++t) {
    const std::string name = nametext(instrfile, traitname, t);
    const std::int32_t r = findnamenumber(name, instrfile, realname);
    if (r == 0) {
      io::writefree(io::unit_screen, {" Trait not found in DATAFILE section. Check ", fixtext(name, namewidth)});
      stoprun();
    }
    datfile.fieldstr[static_cast<std::size_t>(t)] = realname.line[static_cast<std::size_t>(r)] - ilinedatafile;
  }

  std::vector<std::int32_t> geneff(static_cast<std::size_t>(intname.n) + 1, 0);    // intname entry -> genetic effect
  std::vector<std::int32_t> fieldgen(static_cast<std::size_t>(intname.n) + 1, 0);  // intname entry -> data-file column
  std::vector<std::string> efflabel(1);                                            // genetic effect -> name
  std::vector<std::string> trlabel(static_cast<std::size_t>(ntraits) + 1);         // trait -> name
  std::int32_t neffects = 0;
  std::int32_t nefftr = 0;

  for (std::int32_t iline = ilinemodel + 1; iline <= instrfile.nlines; ++iline) {
    const std::int32_t nwords = iline < static_cast<std::int32_t>(qvlarg.n.size()) ? qvlarg.n[iline] : 0;
    if (nwords >= 1 && wordtype(qvlarg, 1, iline) == argtype_keyword) break;
    const std::string trait = wordtext(instrfile, qvlarg, 1, iline);
    const std::int32_t t = findnamenumber(trait, instrfile, traitname);
    if (t == 0) continue;
    if (trlabel[static_cast<std::size_t>(t)].empty()) trlabel[static_cast<std::size_t>(t)] = trait;

    bool ing = false;          // inside a g group
    std::int32_t ibrackopen = 0;
    for (std::int32_t k = 1; k <= nwords; ++k) {
      const std::int32_t type = wordtype(qvlarg, k, iline);
      const std::int32_t value = wordvalue(qvlarg, k, iline);
      if (!ing) {
        ing = type == argtype_keyword && value == kw_g;
        continue;
      }
      if (type == argtype_delimiter && value == delim_open) ++ibrackopen;
      if (type == argtype_delimiter && value == delim_close) --ibrackopen;
      if (ibrackopen == 0) {
        ing = false;
        continue;
      }
      if (type != argtype_intfield) continue;
      const std::string effect = wordtext(instrfile, qvlarg, k, iline);
      const std::int32_t i = findnamenumber(effect, instrfile, intname);
      if (i == 0) continue;
      if (geneff[static_cast<std::size_t>(i)] == 0) {
        geneff[static_cast<std::size_t>(i)] = ++neffects;
        fieldgen[static_cast<std::size_t>(i)] = intname.line[static_cast<std::size_t>(i)] - ilinedatafile;
        efflabel.emplace_back();
      }
      const std::int32_t e = geneff[static_cast<std::size_t>(i)];
      if (efflabel[static_cast<std::size_t>(e)].empty()) efflabel[static_cast<std::size_t>(e)] = effect;
      if (efftrait.efftr2code(e, t) == 0) setsparse(efftrait.efftr2code, e, t, ++nefftr);
    }
  }

  efftrait.ntraits = ntraits;
  efftrait.neffects = neffects;
  datfile.nfieldsgen = neffects;
  datfile.fieldsgen.assign(static_cast<std::size_t>(neffects) + 1, 0);
  for (std::int32_t i = 1; i <= intname.n; ++i)
    if (geneff[static_cast<std::size_t>(i)] != 0)
      datfile.fieldsgen[static_cast<std::size_t>(geneff[static_cast<std::size_t>(i)])] = fieldgen[static_cast<std::size_t>(i)];

  const std::int32_t nfields = intname.n + alphaname.n + realname.n;
  for (std::int32_t e = 1; e <= neffects; ++e)
    checkcolumn(datfile.fieldsgen[static_cast<std::size_t>(e)], nfields, efflabel[static_cast<std::size_t>(e)]);
  for (std::int32_t t = 1; t <= ntraits; ++t)
    checkcolumn(datfile.fieldstr[static_cast<std::size_t>(t)], nfields, nametext(instrfile, traitname, t));

  efftrait.nefftr = nefftr;
  allocate2(efftrait.code2efftr, 2, nefftr, 0);
  efftrait.label.assign(static_cast<std::size_t>(nefftr) + 1, std::string(efftrlabelwidth, ' '));
  // Only the pairs that have a code are held, by effect and then trait.
  for (std::int32_t e = 1; e <= neffects; ++e) {
    for (const auto& [t, c] : efftrait.efftr2code.rows[static_cast<std::size_t>(e)]) {
      efftrait.code2efftr(1, c) = e;
      efftrait.code2efftr(2, c) = t;
      efftrait.label[static_cast<std::size_t>(c)] =
          fixtext(std::string(trimright(efflabel[static_cast<std::size_t>(e)])) + "_" +
                      std::string(trimright(trlabel[static_cast<std::size_t>(t)])),
                  efftrlabelwidth);
    }
  }
}

}  // namespace tvx
