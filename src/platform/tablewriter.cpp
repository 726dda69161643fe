// Report table writer; see tablewriter.h.
#include "platform/tablewriter.h"

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

void checkncols(int ncols, std::size_t ncells) {
  if (ncols < 1 || ncols > 999)
    internalerror("table of " + std::to_string(ncols) + " columns (1 to 999 allowed)");
  if (ncells < static_cast<std::size_t>(ncols))
    internalerror("table row of " + std::to_string(ncells) + " cells where " +
                  std::to_string(ncols) + " are written");
}

void writebar(int ncols, int iunit) {
  std::string row;
  row.reserve(26 * ncols);
  for (int c = 0; c < ncols; ++c) {
    if (c > 0) row += ' ';
    row.append(cellwidth, '=');
  }
  io::writerecord(iunit, row);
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

void writetableheader(int ntlines, int ncols, const std::vector<std::string>& titles, int iunit) {
  int nrows = ntlines > 0 ? ntlines : 0;
  checkncols(ncols, static_cast<std::size_t>(ncols));
  if (titles.size() < static_cast<std::size_t>(nrows) * ncols)
    internalerror("table head of " + std::to_string(titles.size()) + " cells where " +
                  std::to_string(nrows * ncols) + " are written");
  writebar(ncols, iunit);
  for (int l = 0; l < nrows; ++l) io::writerecord(iunit, tablerow(&titles[l * ncols], ncols));
  writebar(ncols, iunit);
}

void writetablebodyline(int ncols, const std::vector<std::string>& tableline, int iunit) {
  checkncols(ncols, tableline.size());
  io::writerecord(iunit, tablerow(tableline.data(), ncols));
}

void writetableclose(int ncols, int iunit) {
  checkncols(ncols, static_cast<std::size_t>(ncols));
  writebar(ncols, iunit);
  for (int k = 0; k < 3; ++k) io::writeempty(iunit);
}

}  // namespace tvx
