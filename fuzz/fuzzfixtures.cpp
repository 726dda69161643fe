// The fixed records of the fuzz targets; see fuzzfixtures.h.
#include "fuzzfixtures.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "fuzzsupport.h"
#include "platform/channels.h"
#include "platform/stops.h"

namespace tvxfuzz {

// The readers run on a default-constructed team; the scan is moved into the second pass, so it is
// consumed there.
fixedpedigree readfixedpedigree(const std::string& text, bool yostra, std::int32_t nefftr) {
  writetext("fixed_ped.txt", text);
  fixedpedigree fixed;
  try {
    tvx::workteam solo;
    tvx::pedigreescan scan = tvx::initialisebasepop(namefield("fixed_ped.txt"), yostra, solo);
    tvx::pedigreetables tables = tvx::readpedigreefile(std::move(scan), nefftr, solo);
    fixed.individuals = std::move(tables.individuals);
    fixed.basepop = std::move(tables.basepop);
    fixed.idtocode = std::move(tables.idtocode);
  } catch (const tvx::runstop& stop) {
    std::fprintf(stderr, "tvxfuzz: the fixed pedigree was refused: %s\n", stop.line.c_str());
    std::abort();
  }
  // Closes every channel the passes opened, so the descriptor counts taken around each later read
  // start without the fixture's files.
  tvx::io::closeall();
  return fixed;
}

std::string noteslines(const tvx::readnotes& notes) {
  std::string out;
  for (const std::string& warning : tvx::shapewarnings(notes.shapes)) out += warning + "\n";
  const tvx::passedover& passed = notes.passed;
  // For npassed 2, nids 5 and first 17 this gives "passed over 2 of 5, the first 17".
  return out + "passed over " + std::to_string(passed.npassed) + " of " + std::to_string(passed.nids) +
         ", the first " + std::to_string(passed.first) + "\n";
}

void fuzzgenotypes(const std::uint8_t* data, std::size_t size, const std::string& filename,
                   bool plinkform) {
  // Static, so the pedigree is read on the first call only and kept for every later input; nefftr
  // 0 gives no presence flags.
  static fixedpedigree fixed = readfixedpedigree(defaultpedigree, false, 0);
  // The file the reader opens: in the PLINK form a name ending in ".bed" is read as ".fam".
  std::string written = filename;
  // For example "geno.bed" is written as "geno.fam"; the size test keeps compare inside names
  // shorter than four characters.
  if (plinkform && written.size() >= 4 && written.compare(written.size() - 4, 4, ".bed") == 0)
    written.replace(written.size() - 4, 4, ".fam");
  writeinput(written, data, size);
  comparechunked(data, size, [&](tvx::workteam& team, const tvx::chunking& sizes) {
    // The marks persist between the whole and the cut-up read, so each read clears them first and
    // both outcomes start equal.
    for (std::int32_t i = 1; i <= fixed.individuals.n; ++i) fixed.individuals.genotyped[i] = 0;
    tvx::readnotes notes;
    return readoutcome(
        [&] {
          const tvx::plinkqualifier plink = plinkform ? tvx::plinkqualifier::construct : tvx::plinkqualifier::none;
          notes = tvx::readgenofile(namefield(filename), plink, fixed.idtocode, fixed.individuals, team, sizes);
        },
        [&] {
          std::string marked = "genotyped";
          for (std::int32_t i = 1; i <= fixed.individuals.n; ++i)
            marked += fixed.individuals.genotyped[i] != 0 ? " 1" : " 0";
          return marked + "\n" + noteslines(notes);
        });
  });
}

}  // namespace tvxfuzz
