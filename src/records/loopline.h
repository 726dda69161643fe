// The line that names a loop of animals (an animal that is its own ancestor) by their
// pedigree IDs: the own-ancestor stop of the generation numbers writes it, and so does the
// pedigree reader when a parent's later record leads back to its offspring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tvx {

// "Animals in a loop (pedigree IDs): 12 -> 45 -> 78 -> 12": idat(k) is the pedigree ID of the
// loop's member k of n (at least 1) in descent order (each a parent of the next, the last a
// parent of the first), and the first is repeated at the end; a loop of more than 19 shows its
// first 20 IDs and then "...".
std::string loopline(std::size_t n, const std::function<std::int32_t(std::size_t)>& idat);

}  // namespace tvx
