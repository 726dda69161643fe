// The line that names a loop of animals (an animal that is its own ancestor) by their
// pedigree IDs: the own-ancestor stop of the generation numbers writes it, and so does the
// pedigree reader when a parent's later record leads back to its offspring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// "Animals in a loop (pedigree IDs): 12 -> 45 -> 78 -> 12": ids holds the loop's members in
// descent order (each a parent of the next, the last a parent of the first), and the first
// is repeated at the end; a loop of more than 19 shows its first 20 IDs and then "...".
// ids must not be empty.
std::string loopline(const std::vector<std::int32_t>& ids);

}  // namespace tvx
