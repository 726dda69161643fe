// Keyed text table; see keyedtable.h.
#include "keyedtable/keyedtable.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "keyedtable/exitutils.h"
#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// Accumulator (1 to 9) of each character position 1..32 of a right-aligned key.
constexpr std::array<int, maxkeylength> accumulatorat = {1, 4, 3, 3, 1, 5, 4, 2, 3, 2, 5, 4, 1, 4, 3, 2,
                                                         1, 5, 5, 2, 1, 4, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Share of the slots in use above which a storing call that meets an occupied slot reports
// the table as full.
constexpr float fullshare = 0.95f;

// The previous key after a blank key: a text no key equals (blank-padded to the key length).
constexpr std::string_view nokey = "@#$%&*()";

// True when a and b are equal once the shorter is padded with blanks.
bool equalpadded(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  if (a.substr(0, n) != b.substr(0, n)) return false;
  return isblank(a.substr(n)) && isblank(b.substr(n));
}

// Leading blanks, then decimal digits up to the last character, nine characters at most.
bool isnumerickey(std::string_view key) {
  if (key.empty() || key.size() > 9 || key.back() == ' ') return false;
  bool seendigit = false;
  for (char c : key) {
    if (c == ' ') {
      if (seendigit) return false;
    } else if (c >= '0' && c <= '9') {
      seendigit = true;
    } else {
      return false;
    }
  }
  return true;
}

// Writes the probe-count warning for the probe count nprobes of key.
void writeprobecountwarning(int nprobes, int nslots, std::string_view key) {
  io::writeempty(io::unit_screen);
  io::writefree(io::unit_screen, {" WARNING : "});
  io::writefree(io::unit_screen, {" hitrate in chash is higher than MAX_HITRATE:", nprobes});
  io::writefree(io::unit_screen, {" increase array, PARAMETER max_opslag =", nslots});
  io::writefree(io::unit_screen, {" this happens with CASE ", key});
  io::writerecord(io::unit_warn, " WARNING : ");
  io::writerecord(io::unit_warn, " hitrate in chash is higher than MAX_HITRATE: " + inttext(nprobes, 10));
  io::writerecord(io::unit_warn, " increase array, PARAMETER max_opslag = " + inttext(nslots, 10));
  io::writerecord(io::unit_warn, " this happens with CASE " + std::string(key));
  io::closeunit(io::unit_screen);  // flushes standard output; it reconnects at the next record
}

// Writes the table-full report and ends the run with the slot reached as exit code.
[[noreturn]] void reporttablefull(int count, int nslots, int slot) {
  std::string when = datetime24();
  const std::string toosmall = ": array in chash routine too small";
  const std::string shouldbe = " array size should be at least 120% of number of expected variables";
  io::writefree(io::unit_screen, {when + toosmall});
  io::writefree(io::unit_screen, {" variable found up to now", count});
  io::writefree(io::unit_screen, {" array size is now", nslots});
  io::writefree(io::unit_screen, {shouldbe});
  io::writerecord(io::unit_warn, when + toosmall);
  io::writerecord(io::unit_warn, " variable found up to now " + inttext(count, 10));
  io::writerecord(io::unit_warn, " array size is now" + inttext(nslots, 10));
  io::writerecord(io::unit_warn, shouldbe);
  exitwithmessage("CHASH: " + when + " - array in chash routine too small.", slot);
}

}  // namespace

void makeblank(std::string& text) { text.assign(text.size(), ' '); }

int keyhash(std::string_view key) {
  const std::size_t len = key.size();
  if (len > static_cast<std::size_t>(maxkeylength))
    internalerror("hash of a key of " + std::to_string(len) + " characters");
  int h = 0;
  if (isnumerickey(key)) {
    for (char c : key)
      if (c != ' ') h = h * 10 + (c - '0');
    return h;
  }
  std::array<int, 10> accumulators{};  // 1..9
  const std::size_t first = maxkeylength - len;  // 0-based position of the key's first character
  for (std::size_t j = 0; j < len; ++j) {
    int k = accumulatorat[first + j];
    int c = static_cast<unsigned char>(key[j]);
    accumulators[k] = (accumulators[k] + c % 10) % 10;
  }
  for (int k = 1; k <= 9; ++k) h = h * 10 + accumulators[k];
  return h;
}

int findkeyslot(std::string_view key, std::vector<std::string>& slots, int nslots,
                keyedtablestate& state, int* keycount, bool storeabsent) {
  if (nslots <= 0)
    exitwithmessage("CHASH: Dimensie van opslag array <= 0:", state.probestep, {static_cast<float>(nslots)});
  if (slots.size() < static_cast<std::size_t>(nslots) + 1)
    internalerror("keyed table of " + std::to_string(slots.size()) + " elements used with " +
                  std::to_string(nslots) + " slots");
  int count = keycount != nullptr ? *keycount : 0;

  if (!state.setupdone) {
    if (count == 0 && storeabsent)
      for (int i = 1; i <= nslots; ++i) makeblank(slots[i]);
    state.probestep = std::max(nslots / 13, 1023);
    state.setupdone = true;
  }
  if (nslots != state.previoussize) {
    state.previoussize = nslots;
    state.previousslot = 0;
    state.warnprobes = static_cast<int>(0.4f * static_cast<float>(nslots));
  }

  if (state.previousslot != 0 && equalpadded(key, state.previouskey)) return state.previousslot;
  state.previouskey = fixtext(key, maxkeylength);
  if (isblank(key)) {
    state.previouskey = fixtext(nokey, maxkeylength);
    return 0;
  }
  const std::size_t len = key.size();
  if (len > static_cast<std::size_t>(maxkeylength))
    exitwithmessage("CHASH: characterstring mag max. 32 characters omvatten.",
                    static_cast<std::int64_t>(len), {static_cast<float>(len)});

  const int h = keyhash(key);
  int slot = (h > 0 && h < nslots) ? h : (h % nslots) + 1;
  state.previousslot = slot;
  for (int i = 1; i <= nslots; ++i) {
    std::string& s = slots[slot];
    if (s.size() < len)
      internalerror("keyed table slot of " + std::to_string(s.size()) + " characters for a key of " +
                    std::to_string(len));
    std::string_view head = std::string_view(s).substr(0, len);
    if (head == key) return slot;
    if (isblank(head)) {
      if (!storeabsent) {
        state.previousslot = 0;
        return 0;
      }
      s = fixtext(key, s.size());
      ++count;
      if (keycount != nullptr) *keycount = count;
      return slot;
    }
    std::int64_t next = (static_cast<std::int64_t>(slot) + state.probestep) % nslots + 1;
    if (i % 50 == 0 && ++next > nslots) next = 1;
    slot = static_cast<int>(next);
    state.previousslot = slot;
    if (i > state.warnprobes && nslots > 100 && !state.warningwritten) {
      writeprobecountwarning(i, nslots, key);
      state.warningwritten = true;
    }
    if (storeabsent && static_cast<float>(count) / static_cast<float>(nslots) > fullshare)
      reporttablefull(count, nslots, slot);
  }
  exitwithmessage("CHASH: Array too small, dimensies aanpassen bij string: " + std::string(trimright(key)),
                  static_cast<std::int64_t>(nslots) + 1, {static_cast<float>(nslots), static_cast<float>(count)});
}

}  // namespace tvx
