// Test helpers for the reports; see reportrun.h.
#include "reports/reportrun.h"

#include <filesystem>
#include <utility>

#include "platform/channels.h"
#include "platform/textfmt.h"

namespace tvxtest {

// Row i of the table takes list element i-1, since the table counts individuals from 1; flag c of
// the list goes to effect-trait code c+1, and codes beyond the flags given keep what
// newindividuals left there.
tvx::typeindividuals makeindividuals(const std::vector<indiv>& list, int npop, int nefftr) {
  tvx::typeindividuals ind = tvx::newindividuals(static_cast<std::int32_t>(list.size()), nefftr, npop);
  for (std::int32_t i = 1; i <= ind.n; ++i) {
    const indiv& x = list[static_cast<std::size_t>(i - 1)];
    ind.sire[i] = x.sire;
    ind.dam[i] = x.dam;
    ind.generation[i] = x.generation;
    ind.genotyped[i] = static_cast<std::uint8_t>(x.genotyped);
    ind.genomicbase[i] = x.genomicbase;
    for (std::size_t c = 0; c < x.flags.size(); ++c)
      ind.effecttrait[tvx::etindex(ind, i, static_cast<int>(c) + 1)] = static_cast<std::uint8_t>(x.flags[c]);
    tvx::storeqrow(ind, i, x.q);
  }
  return ind;
}

tvx::typebasepop makebasepop(int npop) {
  tvx::typebasepop bp;
  bp.npop = npop;
  tvx::allocate1(bp.label, npop, std::string(25, ' '));
  for (int k = 1; k <= npop; ++k) bp.label[k] = tvx::codedlabel(-k);
  return bp;
}

tvx::typeefftrait makeefftrait(const std::vector<std::string>& labels) {
  tvx::typeefftrait et;
  et.nefftr = static_cast<int>(labels.size());
  // Entry 0 is a blank placeholder, so label k belongs to effect-trait code k, counted from 1.
  et.label.assign(1, std::string(38, ' '));
  for (const std::string& l : labels) et.label.push_back(tvx::fixtext(l, 38));
  return et;
}

reportfiles runreports(const std::function<void()>& fn,
                       const std::map<std::string, std::string>& existing) {
  std::string dir = scratchdir("reports");
  // The earlier files are written before the run, so the reports find them already in place.
  for (const auto& [name, text] : existing) writefile(dir + "/" + name, text);
  reportfiles out;
  out.run = runinprocess(
      [&] {
        tvx::io::openoutput(tvx::io::unit_log, "Tessivondra.log", tvx::io::reclen_log, "run log");
        fn();
        // The run log is closed inside the run, before the directory is read back into files.
        tvx::io::closeunit(tvx::io::unit_log);
      },
      dir);
  // Every file of the directory is read back, the run log included, so a test can count them.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    out.files[entry.path().filename().string()] = readfile(entry.path().string());
  return out;
}

std::string leftcell(const std::string& s) { return tvx::fixtext(s, 25); }

// For example, "7" becomes 24 blanks followed by 7.
std::string rightcell(const std::string& s) { return std::string(25 - s.size(), ' ') + s; }

std::string joincells(const std::vector<std::string>& cells, const char* sep) {
  std::string joined;
  // The separator goes before every cell but the first, so {"a", "b", "c"} with " " gives "a b c".
  for (std::size_t c = 0; c < cells.size(); ++c) joined += (c ? sep : "") + cells[c];
  return joined;
}

std::string cellrow(const std::vector<std::string>& cells) { return joincells(cells, " "); }

std::string barrow(int ncols) {
  return cellrow(std::vector<std::string>(static_cast<std::size_t>(ncols), std::string(25, '=')));
}

std::vector<std::vector<std::string>> tablerows(const std::string& text, const std::string& first) {
  auto trimmed = [](std::string_view s) { return std::string(tvx::trimleft(tvx::trimright(s))); };
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines(text)) {
    // A row of n cells is 26n-1 characters long (25 per cell plus one separator between cells), so
    // 3 cells give 77 and (77+1) % 26 == 0; lines of any other length, or with another first cell,
    // are skipped.
    if (line.size() < 25 || (line.size() + 1) % 26 != 0 || trimmed(line.substr(0, 25)) != first) continue;
    std::vector<std::string> cells;
    // Each cell starts 26 characters after the one before it, which steps over the separator.
    for (std::size_t pos = 0; pos < line.size(); pos += 26) cells.push_back(trimmed(line.substr(pos, 25)));
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace tvxtest
