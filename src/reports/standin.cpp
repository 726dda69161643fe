// Stand-ins for the reports until they are built.
#include "reports/reports.h"

namespace tvx {

void computedescrstatistics(const typeindividuals&, std::int32_t, const typebasepop&) {}
void computeavggenerationno(const typeindividuals&, std::int32_t, const typebasepop&) {}
void computeeffectivenumbers(const typeindividuals&, std::int32_t, const typeefftrait&,
                             const typebasepop&) {}

}  // namespace tvx
