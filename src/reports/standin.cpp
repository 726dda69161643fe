// Stand-ins for the reports until they are built.
#include "reports/reports.h"

namespace tvx {

void computeautosimilarity(const typeindividuals&, std::int32_t, const typeefftrait&,
                           const typebasepop&) {}

}  // namespace tvx
