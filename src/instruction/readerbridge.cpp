// The bridge for the input readers that still read instruction values at namespace scope;
// see readerbridge.h.
#include "instruction/readerbridge.h"

#include "instruction/instruction.h"

namespace tvx {

// These hold their defaults until fillreaderbridge overwrites them; qualisused is indexed by
// keyword code, hence ncodes + 1 entries.
readerbridgesettings dirinformation;
std::vector<bool> qualisused(ncodes + 1, false);
namelist intname, alphaname, realname, pedname;

void fillreaderbridge(const instructions& instr, float missingvalue, const datacolumns& columns) {
  dirinformation.missingvalue = missingvalue;
  dirinformation.yostra = instr.yostra;
  // assign resizes qualisused to the length of keywordsused.
  qualisused.assign(instr.keywordsused.begin(), instr.keywordsused.end());
  // Each list is copied whole, so a field keeps the same entry number here as in instr.
  intname = instr.names.integerfields;
  alphaname = instr.names.alphafields;
  realname = instr.names.realfields;
  pedname = instr.names.pedigreefields;
  // Each count is set from the same column list whose values are copied next, so count and vector
  // length agree.
  datfile.nfieldsgen = static_cast<std::int32_t>(columns.effect.count());
  datfile.fieldsgen.assign(columns.effect.values.begin(), columns.effect.values.end());
  datfile.nfieldstr = static_cast<std::int32_t>(columns.trait.count());
  datfile.fieldstr.assign(columns.trait.values.begin(), columns.trait.values.end());
}

}  // namespace tvx
