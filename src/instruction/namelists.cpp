// The field-name registry; see namelists.h.
#include "instruction/namelists.h"

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/rerror.h"

namespace tvx {

nameslist intname, realname, alphaname, pedname, ermname, ermpedname, snpname, regname, traitname,
    weightname, fixedname, randomname, covname, cvrtraitname;

namespace {

char lowerchar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The stored characters of entry k, read in place from the store (no copy); empty when the
// entry holds 0.
std::string_view entrytext(const qvlinstrfile& instrfile, const nameslist& names, std::int32_t k) {
  std::int32_t first = names.firstpos[k], last = names.lastpos[k];
  if ((first == 0 && last == 0) || last < first) return {};
  std::string_view line = linetext(instrfile, names.line[k]);
  if (first < 1 || last > static_cast<std::int32_t>(line.size()))
    internalerror("field name outside logical line " + std::to_string(names.line[k]));
  return line.substr(first - 1, last - first + 1);
}

// The entries a lookup may search: 0 for an unallocated list, else n, which may not exceed
// the allocated size.
std::int32_t searchcount(const nameslist& names) {
  if (!names.allocated) return 0;
  if (names.n > namesize(names)) internalerror("field-name list holds more names than its size");
  return names.n;
}

}  // namespace

void allocatenames(nameslist& names, std::int32_t size) {
  std::size_t entries = static_cast<std::size_t>(size > 0 ? size : 0) + 1;
  names.line.assign(entries, 0);
  names.firstpos.assign(entries, 0);
  names.lastpos.assign(entries, 0);
  names.allocated = true;
  names.n = 0;
}

std::int32_t namesize(const nameslist& names) {
  return names.allocated ? static_cast<std::int32_t>(names.firstpos.size()) - 1 : 0;
}

bool checkequality(std::string_view fst, std::string_view snd, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (fst[i] != snd[i]) return false;
  return true;
}

bool checkequality2(std::string_view fst, std::string_view snd, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i)
    if (lowerchar(fst[i]) != lowerchar(snd[i])) return false;
  return true;
}

std::int32_t findnamenumber(std::string_view variablename, const qvlinstrfile& instrfile,
                            const nameslist& names) {
  const std::string_view name = trimright(variablename);
  const std::int32_t len = static_cast<std::int32_t>(name.size());
  const std::int32_t count = searchcount(names);
  for (std::int32_t k = 1; k <= count; ++k) {
    std::string_view stored = entrytext(instrfile, names, k);
    if (static_cast<std::int32_t>(stored.size()) == len && checkequality(name, stored, len)) return k;
  }
  return 0;
}

std::int32_t findnamenumber2(std::string& variablename, const qvlinstrfile& instrfile,
                             const nameslist& names) {
  const std::int32_t len = static_cast<std::int32_t>(trimright(variablename).size());
  const std::int32_t count = searchcount(names);
  for (std::int32_t k = 1; k <= count; ++k) {
    std::string_view stored = entrytext(instrfile, names, k);
    if (static_cast<std::int32_t>(stored.size()) == len && checkequality2(variablename, stored, len)) {
      variablename.replace(0, len, stored);
      return k;
    }
  }
  return 0;
}

std::string nametext(const qvlinstrfile& instrfile, const nameslist& names, std::int32_t k) {
  if (k < 1 || k > namesize(names))
    internalerror("field-name entry " + std::to_string(k) + " outside its list");
  return std::string(entrytext(instrfile, names, k));
}

void storenamepositions(const qvlinstrfile& instrfile, nameslist& names, std::string_view origline,
                        std::int32_t iline, std::int32_t ifirstpos, std::int32_t ilastpos, bool dbl,
                        std::int32_t /*iarg*/) {
  // The name is compared as the store holds it, the text its entry will refer to: the line
  // buffer has a keyword first word lower-cased, the store keeps it as written.
  const std::string_view written = linetext(instrfile, iline);
  if (ifirstpos < 1 || ilastpos < ifirstpos || ilastpos > static_cast<std::int32_t>(written.size()))
    internalerror("field name at columns " + std::to_string(ifirstpos) + " to " +
                  std::to_string(ilastpos) + " outside its line");
  const std::string_view name = written.substr(ifirstpos - 1, ilastpos - ifirstpos + 1);
  if (findnamenumber(name, instrfile, names) > 0) {
    if (dbl) rerror("Same name used more than once", name, origline, iline);
    return;
  }
  if (!names.allocated) internalerror("field name stored in a list that is not allocated");
  if (names.n >= namesize(names)) internalerror("more field names stored than counted");
  ++names.n;
  names.line[names.n] = iline;
  names.firstpos[names.n] = ifirstpos;
  names.lastpos[names.n] = ilastpos;
}

}  // namespace tvx
