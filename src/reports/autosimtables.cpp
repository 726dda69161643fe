// The auto-similarity report tables of one analysis: writeautosimtable (autosimilarity.h).
//
// Per analysis the report file "TVX_AutoSimilarity.log" gets the analysis' name, the
// per-population table (minimum, maximum and mean auto-similarity, pairs with zero and
// near-unity auto-similarity), the name again and the near-unity partner table; the
// analysis' summary row and histogram row are kept for the run log.
//
// Conventions: base population i has information when the largest element of its matrix
// row, diagonal included, is not exactly -1.0. Its valid pairs are the j != i with
// AS(i, j) != -1.0; a near-unity partner has AS(i, j) > 0.95; a zero pair has
// |AS(i, j)| <= 1.0E-8. All thresholds and the histogram bounds are 32-bit reals, and the
// statistics are computed in 32-bit arithmetic.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/autosimilarity.h"
#include "reports/basepoptables.h"

namespace tvx {

namespace {

constexpr float nearunity = 0.95f;
constexpr float zerotolerance = 1.0e-8f;
constexpr int ncolspop = 6;       // per-population table
constexpr int ncolspartner = 11;  // near-unity partner table: own cell and ten partners
constexpr int nbins = 10;

// Upper bounds of histogram bins 1 to 9; bin 10 has none.
constexpr float binbound[nbins - 1] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};

// A table cell of blanks.
std::string blankcell() { return std::string(cellwidth, ' '); }

// True when row i of m holds an element other than the no-information value.
bool hasinformation(const typeautosim& m, std::int32_t i) {
  float largest = autosimat(m, i, 1);
  for (std::int32_t j = 2; j <= m.npop; ++j) largest = std::max(largest, autosimat(m, i, j));
  return largest != noinformation;
}

// Histogram bin 1..10 of an auto-similarity: the first bin whose bound it does not exceed.
int histogrambin(float as) {
  for (int k = 0; k < nbins - 1; ++k)
    if (as <= binbound[k]) return k + 1;
  return nbins;
}

// The label of base population i, 25 characters as stored.
const std::string& poplabel(const typebasepop& basepop, std::int32_t i) {
  return basepop.label[i];
}

// What the per-population table counts for the summary row.
struct popcounts {
  std::int32_t nnoinformation = 0;  // base populations without information
  std::int32_t nnearunity = 0;      // base populations with a near-unity partner
};

// Writes the per-population table and returns its counts.
popcounts writepoptable(const typeautosim& m, const typebasepop& basepop) {
  const std::int32_t npop = basepop.npop;
  popcounts counts;
  std::vector<std::string> titles =
      titlecells({"Base population", "Minimum", "Maximum", "Mean", "Nr pairs with zero", "Nr pairs with unity"},
                 {"label", "auto-similarity", "auto-similarity", "auto-similarity", "auto-similarity",
                  "auto-similarity"},
                 1);
  writetableheader(2, ncolspop, titles, io::unit_autosim);

  std::vector<std::string> tableline(ncolspop);
  for (std::int32_t i = 1; i <= npop; ++i) {
    std::fill(tableline.begin(), tableline.end(), blankcell());
    tableline[0] = cellasis(poplabel(basepop, i));
    if (!hasinformation(m, i)) {
      ++counts.nnoinformation;
      tableline[1] = cellleft("No information in data!");
    } else {
      float minautosim = 1.0f;
      float maxautosim = 0.0f;
      float sumautosim = 0.0f;
      std::int32_t nzero = 0;
      std::int32_t nunity = 0;
      for (std::int32_t j = 1; j <= npop; ++j) {
        float as = autosimat(m, i, j);
        if (j == i || as == noinformation) continue;
        minautosim = std::min(minautosim, as);
        maxautosim = std::max(maxautosim, as);
        sumautosim += as;
        if (std::fabs(as) <= zerotolerance) ++nzero;
        if (as > nearunity) ++nunity;
      }
      // The mean divides by all other base populations, not by the valid pairs.
      float meanautosim = sumautosim / static_cast<float>(npop - 1);
      if (maxautosim > nearunity) ++counts.nnearunity;
      tableline[1] = cellright(twodecimals(minautosim));
      tableline[2] = cellright(twodecimals(maxautosim));
      tableline[3] = cellright(twodecimals(meanautosim));
      tableline[4] = cellright(inttextshort(nzero));
      tableline[5] = cellright(inttextshort(nunity));
    }
    writetablebodyline(ncolspop, tableline, io::unit_autosim);
  }
  writetableclose(ncolspop, io::unit_autosim);
  return counts;
}

// Writes the near-unity partner table: per base population with information one row per
// started ten partners (at least one), the first naming the base population.
void writepartnertable(const typeautosim& m, const typebasepop& basepop) {
  const std::int32_t npop = basepop.npop;
  std::vector<std::string_view> row1(ncolspartner, ""), row2(ncolspartner, "");
  row1[0] = "Base population";
  row1[1] = "With";
  row2[0] = "label";
  row2[1] = "base populations";
  writetableheader(2, ncolspartner, titlecells(row1, row2, 1), io::unit_autosim);

  std::vector<std::string> tableline;
  tableline.reserve(ncolspartner);
  for (std::int32_t i = 1; i <= npop; ++i) {
    if (!hasinformation(m, i)) continue;
    tableline.assign(1, fixtext(poplabel(basepop, i), cellwidth - 3) + " ~ ");
    for (std::int32_t j = 1; j <= npop; ++j) {
      if (j == i || !(autosimat(m, i, j) > nearunity)) continue;
      if (tableline.size() == static_cast<std::size_t>(ncolspartner)) {
        writetablebodyline(ncolspartner, tableline, io::unit_autosim);
        tableline.assign(1, blankcell());
      }
      tableline.push_back(cellright(fixtext(poplabel(basepop, j), 19)));
    }
    writetablebodyline(static_cast<int>(tableline.size()), tableline, io::unit_autosim);
  }
  writetableclose(ncolspartner, io::unit_autosim);
}

// The counts of histogram bins 1..10: every element off the diagonal of every row with
// information.
table1<std::int32_t> histogramcounts(const typeautosim& m) {
  table1<std::int32_t> bincounts;
  allocate1(bincounts, nbins, 0);
  for (std::int32_t i = 1; i <= m.npop; ++i) {
    if (!hasinformation(m, i)) continue;
    for (std::int32_t j = 1; j <= m.npop; ++j)
      if (j != i) ++bincounts[histogrambin(autosimat(m, i, j))];
  }
  return bincounts;
}

}  // namespace

void writeautosimtable(std::string_view label, const typeautosim& autosim,
                       const typebasepop& basepop, cellrows& summaryrows,
                       cellrows& histogramrows, std::int32_t analysisrow) {
  const std::int32_t npop = basepop.npop;
  if (autosim.npop != npop ||
      autosim.v.size() != static_cast<std::size_t>(npop) * static_cast<std::size_t>(npop))
    internalerror("auto-similarity matrix of the wrong size");
  if (analysisrow < 1 || analysisrow > summaryrows.count() || analysisrow > histogramrows.count())
    internalerror("auto-similarity table row " + std::to_string(analysisrow) + " out of range");
  const std::string name(trimright(label));

  io::writefreespaced(io::unit_autosim, {name});
  const popcounts counts = writepoptable(autosim, basepop);
  io::writefreespaced(io::unit_autosim, {name});
  io::writefreespaced(io::unit_autosim, {" List of pairs with near-unity auto-similarity for "});
  writepartnertable(autosim, basepop);

  std::vector<std::string>& stats = summaryrows[analysisrow];
  stats.assign(nstatscells, blankcell());
  stats[0] = cellasis(name);
  stats[1] = cellright(inttextshort(npop));
  stats[2] = cellright(inttextshort(counts.nnoinformation));
  stats[3] = cellright(inttextshort(counts.nnearunity));

  const table1<std::int32_t> bincounts = histogramcounts(autosim);
  std::vector<std::string>& histo = histogramrows[analysisrow];
  histo.assign(1, cellasis(name));
  for (std::int32_t count : bincounts) histo.push_back(cellright(inttextshort(count)));
}

}  // namespace tvx
