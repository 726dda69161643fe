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
// rows lie in blocks of their own (typeqmatrix), each located by one 64-bit word.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/prefetch.h"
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

// One nonzero fraction of a Q-matrix row, as a reader sees it.
struct qentry {
  std::int32_t pop;  // base population 1..npop
  float frac;        // fraction of the individual's genes from it
};

// An individual's Q row where it is stored, read without a copy: size() nonzero fractions
// in base-population order. The base populations are stored as 16-bit numbers (narrow)
// when the table has fewer than 65,536 base populations, else as 32-bit ones (wide). A
// reader takes the entries one by one (pop(k), row[k] or a range loop giving
// qentry values), or the fractions as a span and the populations as a span of the stored
// type (popspan, for loops made for one width; the matrix says which, typeqmatrix::wide).
struct qrowview {
  const void* pops = nullptr;       // the populations, std::uint16_t or std::uint32_t (wide)
  const float* fracdata = nullptr;  // the fractions, in the same order
  std::size_t len = 0;              // number of entries
  bool wide = false;                // populations stored in 32 bits

  std::size_t size() const { return len; }
  bool empty() const { return len == 0; }
  std::int32_t pop(std::size_t k) const {
    return wide ? static_cast<std::int32_t>(static_cast<const std::uint32_t*>(pops)[k])
                : static_cast<std::int32_t>(static_cast<const std::uint16_t*>(pops)[k]);
  }
  qentry operator[](std::size_t k) const { return {pop(k), fracdata[k]}; }
  std::span<const float> fracs() const { return {fracdata, len}; }
  // The populations as stored; Pop must be the stored type (std::uint32_t when wide, else
  // std::uint16_t).
  template <class Pop>
  std::span<const Pop> popspan() const {
    return {static_cast<const Pop*>(pops), len};
  }
  // The first byte of the row, for a prefetch; null for an empty row.
  const void* data() const { return pops; }

  // Gives the entries as qentry values, in order.
  struct iterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = qentry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = qentry;
    const void* pops = nullptr;
    const float* fracdata = nullptr;
    std::size_t k = 0;
    bool wide = false;
    qentry operator*() const { return qrowview{pops, fracdata, 0, wide}[k]; }
    iterator& operator++() {
      ++k;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++k;
      return before;
    }
    bool operator==(const iterator& other) const { return k == other.k; }
  };
  iterator begin() const { return {pops, fracdata, 0, wide}; }
  iterator end() const { return {pops, fracdata, len, wide}; }
};

// The Q rows lie in blocks of 32-bit words, each row in one block: for a row of n entries
// (a header word holding n first when n is qlonglength or more), the n populations, padded
// to whole words, then the n fractions. A row's location packs its block (16 bits), the
// word where it starts in the block (32 bits) and n (16 bits; qlonglength: n is in the
// header word) into 64 bits, so that finding a parent's row reads one place of 8 bytes;
// location 0 is an empty row. Blocks are allocated once and never moved or grown (a
// national pedigree has hundreds of millions of entries), and are not cleared: each word a
// reader reads is written first, by the row it belongs to.
constexpr std::size_t qlonglength = 0xffff;
constexpr std::uint32_t maxqblocks = 1u << 16;

// The blocks of one matrix. Writers take slices of the block being cut, one writer at a
// time (under the lock), so that a matrix built by many writers takes about the memory it
// takes when built by one: a writer holds at most a slice it has not filled.
struct qblocks {
  std::atomic<std::uint32_t> count{0};                   // blocks made
  std::unique_ptr<std::unique_ptr<std::byte[]>[]> slot;  // 0..maxqblocks-1: block k's words
  std::mutex cutting;                                    // held while a slice is taken
  std::uint64_t cut = 0;                                 // words of the last block handed out
  std::uint64_t size = 0;                                // words in the last block
};

// Where one writer (one thread) appends Q rows: its slice of a block, the words of the block
// up to its end (capacity) and those written (used). A writer without a slice has capacity 0.
struct qrowwriter {
  std::uint32_t block = 0;     // the block of the writer's slice
  std::uint64_t used = 0;      // the block's words up to the writer's next row
  std::uint64_t capacity = 0;  // the block's words up to the end of the writer's slice
};

// The Q matrix: per individual the location of its row.
struct typeqmatrix {
  bool wide = false;               // populations stored in 32 bits (65,536 or more base populations)
  table1<std::uint64_t> rows;      // 1..n: location of each individual's row (0: empty row)
  std::unique_ptr<qblocks> blocks;
  qrowwriter tail;                 // the writer of storeqrow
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

// Words that n populations of the stored type take, padded to whole words.
inline std::uint64_t qpopwords(std::size_t n, bool wide) { return wide ? n : (n + 1) / 2; }

// The nonzero fractions of individual i's Q row, in base-population order.
inline qrowview qrow(const typeindividuals& ind, std::int64_t i) {
  const typeqmatrix& q = ind.qmatrix;
  const std::uint64_t location = q.rows[i];
  if (location == 0) return {nullptr, nullptr, 0, q.wide};
  const std::byte* at = q.blocks->slot[location >> 48].get() + (location >> 16 & 0xffffffff) * 4;
  std::size_t len = location & 0xffff;
  if (len == qlonglength) {
    std::uint32_t header;
    std::memcpy(&header, at, sizeof header);
    len = header;
    at += 4;
  }
  return {at, reinterpret_cast<const float*>(at + qpopwords(len, q.wide) * 4), len, q.wide};
}

// Asks the processor to start loading individual i's Q row (its location is read now): its
// first and its last byte, the whole of a row of up to two cache lines (most rows) and the
// ends of a longer one. The walks of the reports over the individuals in code order call it
// some individuals ahead: rows built on several threads lie anywhere in memory, and their
// loads then overlap.
inline void prefetchqrow(const typeindividuals& ind, std::int64_t i) {
  const qrowview row = qrow(ind, i);
  if (row.len == 0) return;
  prefetch(row.pops);
  prefetch(row.fracdata + row.len - 1);
}

// Fraction of base population k in individual i's Q row (0.0 when absent).
float qfraction(const typeindividuals& ind, std::int64_t i, std::int32_t k);

// Gives writer w room for at least words more words: the next slice of the last block, which
// continues w's own slice when that ends where the next begins, or a slice of a new block
// (the rows w stored stay where they are). Safe to call from several writers at once.
// Memory that cannot be had, or more blocks than a location can name, is the memory failure
// (a runstop).
void newqblock(typeqmatrix& q, qrowwriter& w, std::uint64_t words);

// Stores pops and fracs, len entries of the stored population type Pop (std::uint16_t for
// a narrow matrix, std::uint32_t for a wide one), nonzero fractions in base-population
// order, as individual i's Q row, at the end of writer w's block (or of a new one). Rows
// of other individuals stay where they are, so views obtained from qrow stay valid. Writers
// of their own may store rows of different individuals at once. Memory that cannot be had
// is the memory failure (a runstop).
template <class Pop>
inline void putqrow(typeindividuals& ind, qrowwriter& w, std::int64_t i, const Pop* pops,
                    const float* fracs, std::size_t len) {
  typeqmatrix& q = ind.qmatrix;
  if (len == 0) {
    q.rows[i] = 0;
    return;
  }
  const bool header = len >= qlonglength;
  const std::uint64_t popwords = qpopwords(len, sizeof(Pop) == 4);
  const std::uint64_t words = (header ? 1 : 0) + popwords + len;
  if (w.capacity - w.used < words) newqblock(q, w, words);
  std::byte* at = q.blocks->slot[w.block].get() + w.used * 4;
  q.rows[i] = std::uint64_t{w.block} << 48 | w.used << 16 | (header ? qlonglength : len);
  if (header) {
    const std::uint32_t n = static_cast<std::uint32_t>(len);
    std::memcpy(at, &n, sizeof n);
    at += 4;
  }
  std::memcpy(at, pops, len * sizeof(Pop));
  std::memcpy(at + popwords * 4, fracs, len * sizeof(float));
  w.used += words;
}

// Stores row as individual i's Q row: its entries in base-population order, zero
// fractions left out; each row is stored as given, in any order. Each individual's row is
// stored once (storing it again leaves the old entries unused). Rows of other individuals
// stay where they are, so views obtained from qrow stay valid. A population that the
// matrix's stored type cannot hold is an internal error; memory that cannot be had is the
// memory failure.
void storeqrow(typeindividuals& ind, std::int64_t i, std::span<const qentry> row);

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
