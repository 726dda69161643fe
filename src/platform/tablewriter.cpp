// Report table writer; see tablewriter.h.
#include "platform/tablewriter.h"

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// Raises an internal error unless ncols lies in 1..999 and ncells cells are at least ncols.
void checkncols(int ncols, std::size_t ncells) {
  // Both checks run before anything is written, so a bad call leaves the channel untouched; 0 or
  // 1000 columns are refused.
  if (ncols < 1 || ncols > 999)
    internalerror("table of " + std::to_string(ncols) + " columns (1 to 999 allowed)");
  if (ncells < static_cast<std::size_t>(ncols))
    internalerror("table row of " + std::to_string(ncells) + " cells where " +
                  std::to_string(ncols) + " are written");
}

// Writes a bar row of ncols cells of "=" to channel unit.
void writebar(int ncols, int unit) {
  std::string row;
  // Each cell takes 25 characters plus one separating blank and the last has none, so 26 * ncols
  // leaves one spare: 3 columns give 77 characters.
  row.reserve(26 * ncols);
  for (int c = 0; c < ncols; ++c) {
    if (c > 0) row += ' ';
    row.append(cellwidth, '=');
  }
  io::writerecord(unit, row);
}

}  // namespace

std::string tablerow(const std::string* cells, int ncols) {
  std::string row;
  row.reserve(26 * ncols);
  for (int c = 0; c < ncols; ++c) {
    if (c > 0) row += ' ';
    row += fixtext(cells[c], cellwidth);
  }
  return row;
}

void writetableheader(int ntitlerows, int ncols, const std::vector<std::string>& titles, int unit) {
  // A negative title-row count is taken as zero, which leaves a header of two bar rows.
  int nrows = ntitlerows > 0 ? ntitlerows : 0;
  // Passing ncols as the cell count checks only the column range here; the titles are counted on
  // the next line.
  checkncols(ncols, static_cast<std::size_t>(ncols));
  // The product is taken in size_t, so 2 title rows of 3 columns need 6 titles.
  if (titles.size() < static_cast<std::size_t>(nrows) * ncols)
    internalerror("table head of " + std::to_string(titles.size()) + " cells where " +
                  std::to_string(nrows * ncols) + " are written");
  writebar(ncols, unit);
  // Title row l starts at titles[l * ncols], and tablerow reads ncols cells from there.
  for (int l = 0; l < nrows; ++l) io::writerecord(unit, tablerow(&titles[l * ncols], ncols));
  writebar(ncols, unit);
}

void writetablebodyline(int ncols, const std::vector<std::string>& tableline, int unit) {
  // A line of more cells than ncols is accepted; only its first ncols cells are written.
  checkncols(ncols, tableline.size());
  io::writerecord(unit, tablerow(tableline.data(), ncols));
}

void writetableclose(int ncols, int unit) {
  checkncols(ncols, static_cast<std::size_t>(ncols));
  writebar(ncols, unit);
  for (int k = 0; k < 3; ++k) io::writeempty(unit);
}

}  // namespace tvx
