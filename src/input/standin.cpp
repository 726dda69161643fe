// Stand-ins for the input-file readers until they are built: they read nothing.
#include "input/input.h"

namespace tvx {

void ysreadlabelsbasepops(typebasepop&, std::int32_t, const qvlinstrfile&) {}

}  // namespace tvx
