// The run records that the readers, the pedigree analysis and the reports share. The run
// driver owns them and hands them to each step; the pedigree reader makes the table of
// individuals (newindividuals) and the base populations.
//
// Numbering: internal codes, effect-trait codes and base-population numbers start at 1;
// the per-individual components are one-based tables (table1) indexed by internal code
// 1..n. A parent code 1..nindiv is an individual; a code above nindiv is an unknown parent
// of base population code - nindiv; 0 is no parent.
//
// The table of individuals is stored as one flat array per component (no allocation per
// individual): a pass over sire, dam and generation touches 12 bytes per individual. The Q
// rows lie in blocks of their own (typeqmatrix), located by a 64-bit block and offset.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "records/idmap.h"
#include "records/sparsetable2.h"
#include "records/table1.h"
#include "records/table2.h"

namespace tvx {

// Where the data file holds what the presence flags need: per genetic effect the column of
// its animal ID, per trait the column of its value (columns 1..nfields, in the order the
// DATAFILE section declares its fields), and the number of values in one data record.
struct datacolumns {
  std::int32_t nfields = 0;         // values in one data record (all DATAFILE fields)
  table1<std::int32_t> effect;      // 1..neffects: column of genetic effect e's animal ID
  table1<std::int32_t> trait;       // 1..ntraits: column of trait t's value
};

// One nonzero fraction of a Q-matrix row.
struct qentry {
  std::int32_t pop;  // base population 1..npop
  float frac;        // fraction of the individual's genes from it
};

// One block of Q rows: room for capacity entries, of which the first used hold rows. The
// entries are not cleared when the block is made; each is written once, by the row it
// belongs to.
struct qblock {
  std::unique_ptr<qentry[]> entries;
  std::size_t capacity = 0;
  std::size_t used = 0;
};

// Where an individual's Q row lies: start holds block << 32 | offset of its first entry in
// the block. Both halves sit together, so that finding a parent's row reads one place.
struct qrowloc {
  std::int64_t start = 0;
  std::int32_t len = 0;  // number of nonzero fractions
};

// The Q matrix: per individual its nonzero fractions in base-population order; an absent
// entry is a fraction of 0.0. Rows are stored back to back, in the order they are built, in
// blocks that are allocated once and never moved or grown: a row never spans two blocks, and
// the matrix grows by one block at a time without copying what it holds (a national pedigree
// has hundreds of millions of entries).
struct typeqmatrix {
  table1<qrowloc> rows;        // 1..n: location of each individual's row
  std::vector<qblock> blocks;
};

// The table of individuals, indexed by internal code 1..n.
struct typeindividuals {
  std::int32_t n = 0;                     // individuals: the number of pedigree records (nindiv)
  std::int32_t nefftr = 0;                // effect-trait codes per individual
  std::int32_t npop = 0;                  // base populations per Q row
  table1<std::int32_t> sire;              // ped(1): parent code of the sire (readpedigreefile)
  table1<std::int32_t> dam;               // ped(2): parent code of the dam (readpedigreefile)
  table1<std::int32_t> generation;        // generation number, 0 if never reached (calcgenerationnumber)
  table1<std::uint8_t> genotyped;         // 1 when listed in the genotype file (readgenofile)
  std::vector<std::uint8_t> effecttrait;  // presence flag per (individual, code), see etindex (readdatafile)
  std::vector<std::uint8_t> genomicref;   // genotyped times presence flag, see etindex (calcgenomicreference)
  table1<float> genomicbase;              // genomic base contribution (findgenomicbase)
  typeqmatrix qmatrix;                    // Q-matrix rows (makeqmatrix)
  table1<std::int32_t> orig;              // original ID in the pedigree file (readpedigreefile)
};

// Index of effect-trait code c (1..nefftr) of individual i in effecttrait and genomicref.
inline std::size_t etindex(const typeindividuals& ind, std::int64_t i, std::int32_t c) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(ind.nefftr) +
         static_cast<std::size_t>(c - 1);
}

// Parent code j (1 sire, 2 dam) of individual i.
inline std::int32_t ped(const typeindividuals& ind, std::int64_t i, int j) {
  return j == 1 ? ind.sire[i] : ind.dam[i];
}

// The nonzero fractions of individual i's Q row, in base-population order.
inline std::span<const qentry> qrow(const typeindividuals& ind, std::int64_t i) {
  const typeqmatrix& q = ind.qmatrix;
  const qrowloc& row = q.rows[i];
  if (row.len == 0) return {};
  return {q.blocks[static_cast<std::size_t>(row.start >> 32)].entries.get() + (row.start & 0xffffffff),
          static_cast<std::size_t>(row.len)};
}

// Fraction of base population k in individual i's Q row (0.0 when absent).
float qfraction(const typeindividuals& ind, std::int64_t i, std::int32_t k);

// Stores row as individual i's Q row: its entries in base-population order, zero
// fractions left out. Each individual's row is stored once (storing it again leaves the
// old entries unused). Rows of other individuals stay where they are, so spans obtained
// from qrow stay valid. Memory that cannot be had is an input/output failure.
void storeqrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row);

// A row built in place, without a copy: qrowroom gives room for up to maxlen entries at
// the end of the matrix; the caller writes the row's entries there (nonzero fractions in
// base-population order) and commitqrow makes the first len of them individual i's row.
// The room is valid until the next qrowroom; the rules of storeqrow hold. Memory that
// cannot be had is an input/output failure.
qentry* qrowroom(typeindividuals& ind, std::size_t maxlen);
inline void commitqrow(typeindividuals& ind, std::int64_t i, std::size_t len) {
  typeqmatrix& q = ind.qmatrix;
  qrowloc& row = q.rows[i];
  row = {};
  if (len > 0) {
    qblock& last = q.blocks.back();
    row.start = static_cast<std::int64_t>(q.blocks.size() - 1) << 32 | static_cast<std::int64_t>(last.used);
    row.len = static_cast<std::int32_t>(len);
    last.used += len;
  }
}

// Width of a base population's label in every report.
constexpr std::size_t basepoplabelwidth = 25;

// Base populations, numbered 1..npop; an unknown parent of base population k has the parent
// code nindiv + k. Filled by the pedigree reader; in yostra mode the labels are set by the
// solver code file reader.
struct typebasepop {
  std::int32_t npop = 0;               // number of base populations
  std::int32_t maxid = 0;              // idtocode takes the IDs 1..maxid
  typeidmap idtocode;                  // base-population ID -> parent code: group code g of the
                                       // file's -g (default mode), or file ID - nrec (yostra mode)
  table1<std::int32_t> fileid;         // 1..npop: the code as the pedigree file writes it (-g, or
                                       // the yostra ID; 0 for a yostra ID that no record names)
  table1<std::string> label;           // 1..npop: label of basepoplabelwidth characters
};

// The label of a base population made from its code in the pedigree file: the code
// right-aligned in 12 characters, then blanks up to the label width.
std::string codedlabel(std::int32_t fileid);

// Effect-trait codes: one per pair of genetic effect and trait.
struct typeefftrait {
  std::int32_t ntraits = 0;            // number of traits
  std::int32_t neffects = 0;           // number of genetic effects
  std::int32_t nefftr = 0;             // number of effect-trait codes
  table2<std::int32_t> code2efftr;     // 2 x nefftr: (1, c) genetic effect, (2, c) trait of code c
  sparsetable2<std::int32_t> efftr2code;  // (e, t): code of genetic effect e with trait t, 0 if none
  std::vector<std::string> label;      // 1..nefftr: 38 characters, effect "_" trait
};

// A table of nindiv individuals (none when nindiv <= 0) for npop base populations, each with
// nefftr presence and reference flags and an empty Q row; every component 0. A table that
// cannot be allocated is the memory failure.
typeindividuals newindividuals(std::int32_t nindiv, std::int32_t nefftr, std::int32_t npop);

}  // namespace tvx
