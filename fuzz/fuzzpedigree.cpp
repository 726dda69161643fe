// The pedigree fuzz targets; see fuzzpedigree.h.
#include "fuzzpedigree.h"

#include <string>
#include <utility>

#include "fuzzsupport.h"
#include "input/input.h"
#include "reports/reports.h"

namespace tvxfuzz {

namespace {

// What the first step found, as text, with the warnings of the shapes of its lines.
std::string describescan(const tvx::pedigreescan& scan) {
  std::string out = "records " + std::to_string(scan.nrec) + ", largest animal " + std::to_string(scan.maxanimalid) +
                    ", base populations " + std::to_string(scan.npop) + " up to " + std::to_string(scan.maxpopid) +
                    ", groups";
  for (std::int32_t g : scan.groups) out += " " + std::to_string(g);
  out += "\n";
  for (const std::string& warning : tvx::shapewarnings(scan.shapes)) out += warning + "\n";
  return out;
}

// The tables of the second step, as text: each individual's ID, parents and code, each base
// population's file ID, label and code.
std::string describetables(const tvx::pedigreetables& t) {
  std::string out = "individuals " + std::to_string(t.individuals.n) + ", base populations " +
                    std::to_string(t.basepop.npop) + " of " + std::to_string(t.basepop.maxid) + "\n";
  for (std::int32_t i = 1; i <= t.individuals.n; ++i)
    out += std::to_string(t.individuals.orig[i]) + " " + std::to_string(t.individuals.sire[i]) + " " +
           std::to_string(t.individuals.dam[i]) + " code " +
           std::to_string(tvx::idmapget(t.idtocode, t.individuals.orig[i])) + "\n";
  for (std::int32_t k = 1; k <= t.basepop.npop; ++k) {
    const std::int32_t fileid = t.basepop.fileid[k];
    const std::int64_t key = fileid < 0 ? -static_cast<std::int64_t>(fileid) : std::int64_t{fileid} - t.individuals.n;
    out += "population " + std::to_string(fileid) + " '" + t.basepop.label[k] + "' code " +
           std::to_string(fileid == 0 ? 0 : tvx::idmapget(t.basepop.idtocode, key)) + "\n";
  }
  return out;
}

}  // namespace

void fuzzpedigree(const std::uint8_t* data, std::size_t size, bool yostra) {
  writeinput("ped.txt", data, size);
  comparechunked(data, size, [yostra](tvx::workteam& team, const tvx::chunking& sizes) {
    std::string scanned;
    tvx::pedigreetables tables;
    return readoutcome(
        [&] {
          tvx::pedigreescan scan = tvx::initialisebasepop(namefield("ped.txt"), yostra, team, sizes);
          scanned = describescan(scan);
          // As in a run: the number of base populations is checked before their tables are made.
          tvx::checkreportmemory(scan.npop, 2);
          tables = tvx::readpedigreefile(std::move(scan), 2, team);
        },
        [&] { return scanned + describetables(tables); });
  });
}

}  // namespace tvxfuzz
