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

// Writes to channel unit a bar row, the ntitlerows title rows and a bar row. Title row l is
// titles[(l-1)*ncols .. l*ncols-1]. Too few titles, or ncols outside 1..999, is an internal
// error; a row longer than the channel's record length an input/output failure.
void writetableheader(int ntitlerows, int ncols, const std::vector<std::string>& titles, int unit);

// Writes one body row of the first ncols cells of tableline to channel unit; fails as above.
void writetablebodyline(int ncols, const std::vector<std::string>& tableline, int unit);

// Writes the closing bar row and three empty records to channel unit; fails as above.
void writetableclose(int ncols, int unit);

// The record of one row: the cells, each cut or padded to 25 characters, joined by blanks.
std::string tablerow(const std::string* cells, int ncols);

}  // namespace tvx
