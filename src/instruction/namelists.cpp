// The field-name registry; see namelists.h.
#include "instruction/namelists.h"

#include <algorithm>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "instruction/inputerror.h"

namespace tvx {

namespace {

// The stored characters of entry k, read in place from the store (no copy); empty when the
// entry holds no name.
std::string_view entrytext(const instructionstore& store, const namelist& names, std::int32_t k) {
  const nameentry& e = names.entries[k];
  if ((e.firstpos == 0 && e.lastpos == 0) || e.lastpos < e.firstpos) return {};
  std::string_view line = linetext(store, e.line);
  if (e.firstpos < 1 || e.lastpos > static_cast<std::int32_t>(line.size()))
    internalerror("field name outside logical line " + std::to_string(e.line));
  return line.substr(e.firstpos - 1, e.lastpos - e.firstpos + 1);
}

// The entries a lookup searches: the names stored. Before the list is sized its count is a
// count of names to come, none of which is stored.
std::int32_t storedcount(const namelist& names) {
  return std::min<std::int32_t>(names.n, namesize(names));
}

}  // namespace

void sizenames(namelist& names, std::int32_t size) {
  allocate1(names.entries, size, nameentry{});
  names.n = 0;
}

std::int32_t namesize(const namelist& names) { return static_cast<std::int32_t>(names.entries.count()); }

bool equalstart(std::string_view fst, std::string_view snd, std::int32_t n) {
  return n <= 0 || fst.substr(0, n) == snd.substr(0, n);
}

bool equalstartcaseblind(std::string_view fst, std::string_view snd, std::int32_t n) {
  return n <= 0 || lowerascii(fst.substr(0, n)) == lowerascii(snd.substr(0, n));
}

std::int32_t findname(std::string_view name, const instructionstore& store, const namelist& names) {
  const std::string_view sought = trimright(name);
  const std::int32_t count = storedcount(names);
  for (std::int32_t k = 1; k <= count; ++k)
    if (entrytext(store, names, k) == sought) return k;
  return 0;
}

std::int32_t findnamecaseblind(std::string& name, const instructionstore& store, const namelist& names) {
  const std::int32_t len = static_cast<std::int32_t>(trimright(name).size());
  const std::int32_t count = storedcount(names);
  for (std::int32_t k = 1; k <= count; ++k) {
    std::string_view stored = entrytext(store, names, k);
    if (static_cast<std::int32_t>(stored.size()) == len && equalstartcaseblind(name, stored, len)) {
      name.replace(0, len, stored);
      return k;
    }
  }
  return 0;
}

std::string nametext(const instructionstore& store, const namelist& names, std::int32_t k) {
  if (k < 1 || k > namesize(names)) internalerror("field-name entry " + std::to_string(k) + " outside its list");
  return std::string(entrytext(store, names, k));
}

void addname(const instructionstore& store, namelist& names, std::string_view line, std::int32_t iline,
             std::int32_t firstpos, std::int32_t lastpos, namerepeat repeat) {
  // The name is compared as the store holds it, the text its entry will refer to: the line
  // the caller holds has a keyword first word lower-cased, the store keeps it as written.
  const std::string_view written = linetext(store, iline);
  if (firstpos < 1 || lastpos < firstpos || lastpos > static_cast<std::int32_t>(written.size()))
    internalerror("field name at columns " + std::to_string(firstpos) + " to " + std::to_string(lastpos) +
                  " outside its line");
  const std::string_view name = written.substr(firstpos - 1, lastpos - firstpos + 1);
  if (findname(name, store, names) > 0) {
    if (repeat == namerepeat::refused) reportinputerror("Same name used more than once", name, line, iline);
    return;
  }
  if (names.n >= namesize(names)) internalerror("more field names stored than counted");
  ++names.n;
  names.entries[names.n] = {iline, firstpos, lastpos};
}

fieldref findfield(std::string_view name, const instructionstore& store, const fieldnames& names) {
  if (const std::int32_t i = findname(name, store, names.integerfields); i > 0) return {wordkind::intfield, i};
  if (const std::int32_t r = findname(name, store, names.realfields); r > 0) return {wordkind::realfield, r};
  if (const std::int32_t a = findname(name, store, names.alphafields); a > 0) return {wordkind::alphafield, a};
  return {};
}

}  // namespace tvx
