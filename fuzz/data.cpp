// Fuzz target: the data file, read against a small fixed pedigree and a fixed model, once
// whole and once cut up (comparechunked), comparing the presence flags each read sets and
// what it tells of the file.
//
// The model: five values a record, animal 1, dam 2, herd 3 (read over), bw 4, ww 5; the
// effect-trait codes 1 animal_bw, 2 dam_bw, 3 animal_ww (dam has none with ww); missing
// value code -99.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzfixtures.h"
#include "fuzzsupport.h"

namespace {

struct datafixtures {
  tvx::datacolumns columns;
  tvx::typeefftrait efftrait;
  tvxfuzz::fixedpedigree pedigree;
};

datafixtures makefixtures() {
  datafixtures f;
  f.columns.nfields = 5;
  tvx::allocate1(f.columns.effect, 2, 0);
  f.columns.effect[1] = 1;
  f.columns.effect[2] = 2;
  tvx::allocate1(f.columns.trait, 2, 0);
  f.columns.trait[1] = 4;
  f.columns.trait[2] = 5;
  f.efftrait.neffects = 2;
  f.efftrait.ntraits = 2;
  f.efftrait.nefftr = 3;
  tvx::allocatesparse(f.efftrait.efftr2code, 2, 2);
  tvx::setsparse(f.efftrait.efftr2code, 1, 1, 1);
  tvx::setsparse(f.efftrait.efftr2code, 2, 1, 2);
  tvx::setsparse(f.efftrait.efftr2code, 1, 2, 3);
  f.pedigree = tvxfuzz::readfixedpedigree(tvxfuzz::defaultpedigree, false, f.efftrait.nefftr);
  return f;
}

// The fixtures of this process: made once, the presence flags cleared before each input.
datafixtures* fixtures = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tvxfuzz::fuzzstart();
  fixtures = new datafixtures(makefixtures());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tvxfuzz::writeinput("data.txt", data, size);
  datafixtures& f = *fixtures;
  tvxfuzz::comparechunked(data, size, [&f](tvx::workteam& team, const tvx::chunking& sizes) {
    std::vector<std::uint8_t>& flags = f.pedigree.individuals.effecttrait;
    std::fill(flags.begin(), flags.end(), 0);
    tvx::readnotes notes;
    return tvxfuzz::readoutcome(
        [&] {
          notes = tvx::readdatafile(tvxfuzz::namefield("data.txt"), f.columns, -99.0f, f.efftrait, f.pedigree.idtocode,
                                     f.pedigree.individuals, team, sizes);
        },
        [&] {
          std::string out = "presence flags ";
          for (std::uint8_t flag : flags) out += flag != 0 ? '1' : '0';
          return out + "\n" + tvxfuzz::noteslines(notes);
        });
  });
  return 0;
}
