// Stand-ins for the input-file readers until they are built: they read nothing.
#include "input/input.h"

namespace tvx {

void readmissingvalue(const qvlinstrfile&, const arguments&) {}
void readmodel(const qvlinstrfile&, const arguments&, typeefftrait&) {}
void initialisebasepop(std::int32_t, typefile& pedigreefile, typebasepop&, std::int32_t& maxindid) {
  pedigreefile.nrec = 0;
  maxindid = 0;
}
void readpedigreefile(std::int32_t, typefile&, typeindividuals&, typebasepop&, typeidmap&) {}
void readgenofile(typefile&, typeindividuals&, const typeidmap&) {}
void readdatafile(typefile&, typeindividuals&, const typeefftrait&, const typeidmap&) {}
void ysreadlabelsbasepops(typebasepop&, std::int32_t, const qvlinstrfile&) {}

}  // namespace tvx
