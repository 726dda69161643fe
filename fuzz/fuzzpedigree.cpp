// The pedigree fuzz targets; see fuzzpedigree.h.
#include "fuzzpedigree.h"

#include <utility>

#include "fuzzsupport.h"
#include "input/input.h"
#include "reports/reports.h"

namespace tvxfuzz {

void fuzzpedigree(const std::uint8_t* data, std::size_t size, bool yostra) {
  writeinput("ped.txt", data, size);
  runreader([yostra] {
    tvx::pedigreescan scan = tvx::initialisebasepop(namefield("ped.txt"), yostra);
    // As in a run: the number of base populations is checked before their tables are made.
    tvx::checkreportmemory(scan.npop, 2);
    tvx::readpedigreefile(std::move(scan), 2);
  });
}

}  // namespace tvxfuzz
