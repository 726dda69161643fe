// Stand-in for the instruction reader until it is built: opens the instruction file so that
// a missing file fails as it will later, and provides empty tables and the simple lookups.
#include <cstdio>

#include "driver/channels.h"
#include "driver/infiles.h"
#include "driver/stops.h"
#include "driver/textfmt.h"
#include "instruction/instruction.h"

namespace tvx {

typedirinformation dirinformation;
std::vector<bool> qualisused(201, false);
std::vector<std::string> codename(201, std::string(30, ' '));
nameslist intname, realname, alphaname, pedname, ermname, ermpedname, snpname, regname, traitname,
    weightname, fixedname, randomname, covname, cvrtraitname;
std::vector<bool> cmdgiven(201, false);
std::vector<std::int32_t> cmdline(201, 0), firstline(201, 0), lastline(201, 0);

void readquorvelinstructions(const std::string& infile, qvlinstrfile& instrfile, arguments& qvlarg) {
  std::FILE* f = openinput("instruction file", infile);
  std::fclose(f);
  instrfile = qvlinstrfile{};
  instrfile.startpos.assign(2, 0);
  qvlarg = arguments{};
}

std::string nametext(const qvlinstrfile& instrfile, const nameslist& names, std::int32_t k) {
  std::int32_t first = names.firstpos[k], last = names.lastpos[k];
  if (first == 0 && last == 0) return "";
  std::int32_t len = last - first + 1;
  if (len <= 0) return "";
  return instrfile.data.substr(instrfile.startpos[names.line[k]] + first - 1, len);
}

std::int32_t findnamenumber(std::string_view variablename, const qvlinstrfile& instrfile,
                            const nameslist& names) {
  std::string_view name = trimright(variablename);
  for (std::int32_t k = 1; k <= names.n; ++k)
    if (nametext(instrfile, names, k) == name) return k;
  return 0;
}

std::int32_t wordtype(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  if (iline < 1 || iline >= static_cast<std::int32_t>(qvlarg.n.size()) || k < 1 || k > qvlarg.n[iline]) return 0;
  return qvlarg.argtype(k, iline);
}

std::int32_t wordvalue(const arguments& qvlarg, std::int32_t k, std::int32_t iline) {
  if (iline < 1 || iline >= static_cast<std::int32_t>(qvlarg.n.size()) || k < 1 || k > qvlarg.n[iline]) return 0;
  return qvlarg.argvalue(k, iline);
}

std::string wordtext(const qvlinstrfile& instrfile, const arguments& qvlarg, std::int32_t k,
                     std::int32_t iline) {
  if (iline < 1 || iline >= static_cast<std::int32_t>(qvlarg.n.size()) || k < 1 || k > qvlarg.n[iline]) return "";
  std::int32_t first = qvlarg.firstpos(k, iline), last = qvlarg.lastpos(k, iline);
  return instrfile.data.substr(instrfile.startpos[iline] + first - 1, last - first + 1);
}

void rerror(std::string_view msg, std::string_view, std::string_view, std::int32_t) {
  io::writefree(io::unit_screen, {std::string(trimright(msg))});
  stoprun();
}

}  // namespace tvx
