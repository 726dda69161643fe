// Helpers that the steps of the pedigree analysis share: the unknown-parent test, the check
// of the parent codes, and the individuals bucketed by generation number.
//
// Parent codes: 1..nindiv is a known parent (the individual with that internal code); a code
// above nindiv is an unknown parent of base population code - nindiv, in yostra mode and in
// default mode alike. The pedigree reader guarantees that every parent code of individuals
// 1..nindiv lies in 1..nindiv + npop; 0 (no parent) is tolerated by the check and indexes
// the unused element 0 of every per-individual array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/workteam.h"
#include "records/records.h"

namespace tvx {

// The piece of a loop over items individuals that a worker takes at a time (forpieces): some
// pieces per worker, so that a worker that loses its processor holds up little, and at least
// least individuals, so that a piece is worth handing out (a small loop is one piece, run by
// the calling thread alone).
std::size_t piecesize(const workteam& team, std::size_t items, std::size_t least);

// Runs body(begin, end) over items 0..items-1 in pieces of piecesize(team, items, least), on
// every worker of the team.
template <class Body>
void foreachpiece(workteam& team, std::size_t items, std::size_t least, Body&& body) {
  forpieces(team, team.size, items, piecesize(team, items, least),
            [&](std::size_t begin, std::size_t end, int) { body(begin, end); });
}

// Runs body(first, last) over individuals 1..nindiv in pieces of consecutive codes (first to
// last, both included) of at least least individuals, on every worker of the team.
template <class Body>
void foreachindividualpiece(workteam& team, std::int32_t nindiv, std::size_t least, Body&& body) {
  foreachpiece(team, static_cast<std::size_t>(std::max(nindiv, 0)), least, [&](std::size_t begin, std::size_t end) {
    body(static_cast<std::int32_t>(begin) + 1, static_cast<std::int32_t>(end));
  });
}

// True when the parent code is an unknown parent (a base-population parent code) in a table
// of nindiv individuals.
inline bool isunknownparent(std::int32_t parent, std::int32_t nindiv) { return parent > nindiv; }

// True when every known parent of individuals 1..nindiv has a lower internal code than its
// offspring (the usual pedigree; in yostra mode a parent may stand after its offspring).
bool parentsprecede(const typeindividuals& individuals, std::int32_t nindiv, workteam& team);

// True when nindiv fits the table and every parent code of individuals 1..nindiv is 0 or
// lies in 1..nindiv + npop. Used in assertions only.
bool parentcodesvalid(const typeindividuals& individuals, std::int32_t nindiv);

// The internal codes 1..nindiv bucketed by generation number (a counting sort), each bucket
// in increasing internal code. Bucket g (1..maxgen) holds generation g; bucket 0 holds the
// individuals that no generation number reached (0, or anything outside 1..nindiv).
struct generationorder {
  std::int32_t maxgen = 0;                // highest generation number held, 0 when none
  std::vector<std::int64_t> start;        // 0..maxgen + 1: bucket g is codes[start[g] .. start[g + 1])
  std::unique_ptr<std::int32_t[]> codes;  // nindiv internal codes
};

// Buckets individuals 1..nindiv by their generation, on the team's workers (the buckets do
// not depend on their number). Memory that cannot be had is the memory failure.
generationorder bygeneration(const typeindividuals& individuals, std::int32_t nindiv, workteam& team);

// The codes of bucket g, empty when g lies outside 0..maxgen.
std::span<const std::int32_t> generationcodes(const generationorder& order, std::int32_t g);

}  // namespace tvx
