// The settings record and its qualifier table; see settings.h.
#include "instruction/settings.h"

#include "platform/stops.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

constexpr std::int32_t qualifierrows = 200;

// Stops the run with an internal error for any row outside 1..200 or column outside 1..ncols;
// before sizequalifiers runs ncols is 0, so every access stops.
void checkqualifier(const qualifiertable& t, std::int32_t row, std::int32_t col) {
  if (row < 1 || row > qualifierrows || col < 1 || col > t.ncols)
    internalerror("qualifier table entry (" + std::to_string(row) + ", " + std::to_string(col) +
                  ") outside 200 x " + std::to_string(t.ncols));
}

}  // namespace

std::string nofilename() { return std::string(filenamelength, '\0'); }

std::string blankfilename() { return std::string(filenamelength, ' '); }

std::string currentdirectory() { return fixtext(".", filenamelength); }

void sizequalifiers(qualifiertable& t, std::int32_t ncols) {
  // A negative count gives no columns rather than a negative width.
  t.ncols = ncols > 0 ? ncols : 0;
  // Dropping every held entry makes each one read back as blank.
  t.entries.clear();
}

std::string qualifiervalue(const qualifiertable& t, std::int32_t row, std::int32_t col) {
  checkqualifier(t, row, col);
  auto it = t.entries.find({row, col});
  return it == t.entries.end() ? std::string(qualifierlength, ' ') : it->second;
}

void setqualifiervalue(qualifiertable& t, std::int32_t row, std::int32_t col, std::string_view text) {
  checkqualifier(t, row, col);
  // Stored cut or blank-padded to 19 characters: "snp" is kept as "snp" plus 16 blanks.
  t.entries[{row, col}] = fixtext(text, qualifierlength);
}

}  // namespace tvx
