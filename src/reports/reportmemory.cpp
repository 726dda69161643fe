// Whether the reports' largest tables fit in this machine's memory: checkreportmemory and
// checkautosimroom (reports.h).
//
// The only tables of a run that grow with the square of the number of base populations are
// those of the auto-similarity report (autosimbytes): a stray ID in a yostra pedigree can
// make tens of thousands of base populations and so tens of gigabytes. The run checks them
// as soon as the pedigree has given the number of base populations, so that a run that
// cannot finish stops at once instead of after its analyses, or under the system's
// out-of-memory killer.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/stops.h"
#include "reports/reports.h"

namespace tvx {

void checkautosimroom(std::int32_t npop, std::int32_t nefftr, double room) {
  const double bytes = autosimbytes(npop, nefftr);
  if (bytes <= room) return;
  char size[64];
  std::snprintf(size, sizeof size, "%.1f GB", bytes / 1.0e9);
  outofmemory("auto-similarity of " + std::to_string(npop) + " base populations (" + size + ")");
}

void checkreportmemory(std::int32_t npop, std::int32_t nefftr) {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pagesize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pagesize <= 0) return;
  const double physical = static_cast<double>(pages) * static_cast<double>(pagesize);
  // What the run holds already: its largest resident size so far (kilobytes).
  struct rusage usage {};
  const double held = ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss * 1024.0 : 0.0;
  checkautosimroom(npop, nefftr, physical - held);
}

}  // namespace tvx
