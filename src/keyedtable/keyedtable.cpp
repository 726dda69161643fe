// Keyed text table; see keyedtable.h.
#include "keyedtable/keyedtable.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/channels.h"
#include "keyedtable/exitutils.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// Accumulator (1 to 9) of each character position 1..32 of a right-aligned key.
constexpr std::array<int, maxkeylength> kx = {1, 4, 3, 3, 1, 5, 4, 2, 3, 2, 5, 4, 1, 4, 3, 2,
                                              1, 5, 5, 2, 1, 4, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Share of the slots in use above which a storing call that meets an occupied slot reports
// the table as full.
constexpr float fullshare = 0.95f;

const std::string nokey = std::string("@#$%&*()") + std::string(maxkeylength - 8, ' ');

// True when a and b are equal once the shorter is padded with blanks.
bool equalpadded(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  if (a.substr(0, n) != b.substr(0, n)) return false;
  return isblank(a.substr(n)) && isblank(b.substr(n));
}

// Leading blanks, then decimal digits up to the last character, nine characters at most.
bool isnumerickey(std::string_view txt) {
  if (txt.empty() || txt.size() > 9 || txt.back() == ' ') return false;
  bool seendigit = false;
  for (char c : txt) {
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

// Writes the probe-count warning for the probe count iprobe of the key txt.
void writehitratewarning(int iprobe, int max_opslag, std::string_view txt) {
  io::writeempty(io::unit_screen);
  io::writefree(io::unit_screen, {" WARNING : "});
  io::writefree(io::unit_screen, {" hitrate in chash is higher than MAX_HITRATE:", iprobe});
  io::writefree(io::unit_screen, {" increase array, PARAMETER max_opslag =", max_opslag});
  io::writefree(io::unit_screen, {" this happens with CASE ", txt});
  io::writerecord(io::unit_warn, " WARNING : ");
  io::writerecord(io::unit_warn, " hitrate in chash is higher than MAX_HITRATE: " + inttext(iprobe, 10));
  io::writerecord(io::unit_warn, " increase array, PARAMETER max_opslag = " + inttext(max_opslag, 10));
  io::writerecord(io::unit_warn, " this happens with CASE " + std::string(txt));
  io::closeunit(io::unit_screen);  // flushes standard output; it reconnects at the next record
}

// Writes the table-full report and ends the process with the slot reached as exit code.
[[noreturn]] void tablefull(int teller, int max_opslag, int slot) {
  std::string when = datetime24();
  const std::string toosmall = ": array in chash routine too small";
  const std::string shouldbe = " array size should be at least 120% of number of expected variables";
  io::writefree(io::unit_screen, {when + toosmall});
  io::writefree(io::unit_screen, {" variable found up to now", teller});
  io::writefree(io::unit_screen, {" array size is now", max_opslag});
  io::writefree(io::unit_screen, {shouldbe});
  io::writerecord(io::unit_warn, when + toosmall);
  io::writerecord(io::unit_warn, " variable found up to now " + inttext(teller, 10));
  io::writerecord(io::unit_warn, " array size is now" + inttext(max_opslag, 10));
  io::writerecord(io::unit_warn, shouldbe);
  exit_info("CHASH: " + when + " - array in chash routine too small.", slot);
}

}  // namespace

void blanc(std::string& txt) { txt.assign(txt.size(), ' '); }

int chashvalue(std::string_view txt) {
  const std::size_t len = txt.size();
  if (len > static_cast<std::size_t>(maxkeylength))
    internalerror("hash of a key of " + std::to_string(len) + " characters");
  int h = 0;
  if (isnumerickey(txt)) {
    for (char c : txt)
      if (c != ' ') h = h * 10 + (c - '0');
    return h;
  }
  std::array<int, 10> st3{};  // accumulators 1..9
  const std::size_t first = maxkeylength - len;  // 0-based position of the key's first character
  for (std::size_t j = 0; j < len; ++j) {
    int k = kx[first + j];
    int c = static_cast<unsigned char>(txt[j]);
    st3[k] = (st3[k] + c % 10) % 10;
  }
  for (int k = 1; k <= 9; ++k) h = h * 10 + st3[k];
  return h;
}

int chashsub(std::string_view txt, std::vector<std::string>& txt_opslag, int max_opslag,
             chashstate& state, int* lteller, bool lopslag) {
  if (max_opslag <= 0)
    exit_info("CHASH: Dimensie van opslag array <= 0:", state.ih, {static_cast<float>(max_opslag)});
  const int m = max_opslag;
  if (txt_opslag.size() < static_cast<std::size_t>(m) + 1)
    internalerror("keyed table of " + std::to_string(txt_opslag.size()) + " elements used with " +
                  std::to_string(m) + " slots");
  const bool store = lopslag;
  int teller = lteller != nullptr ? *lteller : 0;

  if (state.teller_start == -9) {
    if (teller == 0 && store)
      for (int i = 1; i <= m; ++i) blanc(txt_opslag[i]);
    state.ih = std::max(m / 13, 1023);
    state.teller_start = 0;
  }
  if (m != state.max_oud) {
    state.max_oud = m;
    state.iadres = 0;
    state.max_hitrate = static_cast<int>(0.4f * static_cast<float>(m));
  }

  if (state.iadres != 0 && equalpadded(txt, state.txt_oud)) return state.iadres;
  state.txt_oud = fixtext(txt, maxkeylength);
  if (isblank(txt)) {
    state.txt_oud = nokey;
    return 0;
  }
  const std::size_t len = txt.size();
  if (len > static_cast<std::size_t>(maxkeylength))
    exit_info("CHASH: characterstring mag max. 32 characters omvatten.",
              static_cast<std::int64_t>(len), {static_cast<float>(len)});

  const int h = chashvalue(txt);
  int slot = (h > 0 && h < m) ? h : (h % m) + 1;
  state.iadres = slot;
  for (int i = 1; i <= m; ++i) {
    std::string& s = txt_opslag[slot];
    if (s.size() < len)
      internalerror("keyed table slot of " + std::to_string(s.size()) + " characters for a key of " +
                    std::to_string(len));
    std::string_view head = std::string_view(s).substr(0, len);
    if (head == txt) return slot;
    if (isblank(head)) {
      if (!store) {
        state.iadres = 0;
        return 0;
      }
      s = fixtext(txt, s.size());
      ++teller;
      if (lteller != nullptr) *lteller = teller;
      return slot;
    }
    std::int64_t next = (static_cast<std::int64_t>(slot) + state.ih) % m + 1;
    if (i % 50 == 0 && ++next > m) next = 1;
    slot = static_cast<int>(next);
    state.iadres = slot;
    if (i > state.max_hitrate && m > 100 && !state.geprint) {
      writehitratewarning(i, m, txt);
      state.geprint = true;
    }
    if (store && static_cast<float>(teller) / static_cast<float>(m) > fullshare)
      tablefull(teller, m, slot);
  }
  exit_info("CHASH: Array too small, dimensies aanpassen bij string: " + std::string(trimright(txt)),
            static_cast<std::int64_t>(m) + 1, {static_cast<float>(m), static_cast<float>(teller)});
}

}  // namespace tvx
