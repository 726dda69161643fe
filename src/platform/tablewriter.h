// The report table layout shared by the run log and the report files.
//
// A row of ncols cells of 25 characters, joined by one blank, is one record of
// 26 * ncols - 1 characters. A table is a bar row of "=", the title rows, a bar row, the
// body rows, a closing bar row and three empty records. ncols lies in 1..999; a row must
// also fit its file's record length (checked by the channel writer).
#pragma once

#include <string>
#include <vector>

namespace tvx {

// Bar row, the ntlines title rows, bar row. Title row l is titles[(l-1)*ncols .. l*ncols-1].
void writetableheader(int ntlines, int ncols, const std::vector<std::string>& titles, int iunit);

// One body row of the first ncols cells of tableline.
void writetablebodyline(int ncols, const std::vector<std::string>& tableline, int iunit);

// Closing bar row and three empty records.
void writetableclose(int ncols, int iunit);

// The record of one row: the cells, each cut or padded to 25 characters, joined by blanks.
std::string tablerow(const std::string* cells, int ncols);

}  // namespace tvx
