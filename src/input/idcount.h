// Counting the IDs of a genotype or data file that name no animal of the pedigree, which the
// readers pass over. A file parsed in parts on several threads counts each part on its own;
// the parts are then added in file order, so the first ID passed over is the first in the
// file whatever the cuts.
#pragma once

#include <cstdint>

#include "input/inreader.h"
#include "input/input.h"

namespace tvx {

// The IDs read in a part of a file and those passed over.
struct idcount {
  std::int64_t nids = 0;     // IDs read, each occurrence
  std::int64_t npassed = 0;  // of these, the IDs passed over
  std::int32_t first = 0;    // the first ID passed over
};

// Counts id in c, as passed over when passed.
inline void countid(idcount& c, std::int32_t id, bool passed) {
  ++c.nids;
  if (passed && c.npassed++ == 0) c.first = id;
}

// Adds the count of the next part of the file to c.
inline void addcount(idcount& c, const idcount& next) {
  if (c.npassed == 0) c.first = next.first;
  c.nids += next.nids;
  c.npassed += next.npassed;
}

// What the reader of the file of r returns of the IDs counted in c.
inline passedover passedoverin(const inreader& r, const idcount& c) {
  return {filetitle(r), c.nids, c.npassed, c.first};
}

}  // namespace tvx
