// Equivalent numbers report: the genotype and phenotype information behind every base
// population, expressed as an equivalent number of base individuals.
//
// Entry point: computeequivalentnumbers (reports.h). An individual adds to base population p
// the term (w * q(p)) * f: w its weight in the analysis, q(p) its Q-row fraction of p and
// f = 0.5^(generation - 1) as a 32-bit real (2.0 at generation 0, gradual underflow towards
// 0 for deep generations). Analyses, in the order they are written: the genotype analysis
// (individuals with a genomic base contribution of at least the 32-bit 1.0E-8, weighted by
// it), one phenotype analysis per effect-trait code (all individuals, weighted by their
// presence flag) and one genotype-and-phenotype analysis per code (genotyped individuals,
// weighted by their presence flag). Terms are 32-bit; every sum is added in 64-bit in
// internal-code order and rounded to 32-bit once complete. One pass over the individuals
// fills the sums of all analyses (sumequivalentnumbers, equivalentnumbers.h): a phenotype
// term is the same q * f for every code the individual is flagged for, so the sums of the
// codes of one base population lie side by side and take it in one step. Writes one
// two-column table per analysis to
// "TVX_EquivalentNrBaseIndiv" and one row per analysis of Table 2 (base populations per
// size class) to the run log.
#include "reports/equivalentnumbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/presencemasks.h"
#include "reports/reports.h"

namespace tvx {

namespace {

constexpr int ncolsclasses = 9;  // Table 2
// Individuals between the request for a Q row and its use (prefetchqrow).
constexpr std::int32_t rowsahead = 16;

// Adds the terms (c * q) * f of one individual's Q row to the genotype sums (1..npop).
void addgenotypeterms(table1<double>& sums, float c, float f, const qrowview& row,
                      std::int32_t npop, std::int64_t i) {
  for (const qentry& e : row) {
    const std::int32_t pop = checkedpop(e, npop, i);
    float term = (c * e.frac) * f;
    if (term != 0.0f) sums[pop] += term;
  }
}

// Adds the term q * f of every entry of one individual's Q row to the sums of its base
// population (stride sums per base population, base population 1 first) in columns
// 0..width-1, masked by their
// column of mask (presencemasks.h). The phenotype term (w * q) * f with the flag w = 1.0 is
// q * f; a code without the flag receives +0.0.
template <class Width>
void addflaggedterms(double* sums, std::size_t stride, const std::uint64_t* mask, Width width,
                     float f, const qrowview& row, std::int32_t npop, std::int64_t i) {
  for (const qentry& e : row) {
    const std::size_t k = static_cast<std::size_t>(checkedpop(e, npop, i) - 1);
    const float term = e.frac * f;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(term));
    double* s = sums + k * stride;
    for (int c = 0; c < width; ++c) s[c] += maskedterm(bits, mask[c]);
  }
}

// The generation factor 0.5^(generation - 1) as a 32-bit real with gradual underflow, from a
// table for the usual generations (std::ldexp is slow to call ten million times).
struct generationfactors {
  std::vector<float> table;  // generation 0..size-1
  generationfactors() {
    for (int g = 0; g <= 160; ++g) table.push_back(std::ldexp(1.0f, 1 - g));
  }
  float operator()(std::int32_t generation) const {
    if (generation >= 0 && static_cast<std::size_t>(generation) < table.size())
      return table[static_cast<std::size_t>(generation)];
    return std::ldexp(1.0f, 1 - generation);
  }
};

}  // namespace

std::vector<float> sumequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                                        std::int32_t nefftr, std::int32_t npop) {
  const std::size_t width = static_cast<std::size_t>(npop);
  const std::size_t ncodes = static_cast<std::size_t>(nefftr);
  // The genotype sums; the sums of the codes, base population after base population: the
  // phenotype sums of codes 1..nefftr, then the genotype-and-phenotype sums.
  table1<double> genotype;
  allocate1(genotype, npop, 0.0);
  std::vector<double> flagged(width * 2 * ncodes, 0.0);
  std::vector<std::uint64_t> mask(2 * ncodes);
  const generationfactors factor;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (i + rowsahead <= nindiv) prefetchqrow(individuals, i + rowsahead);
    const qrowview row = qrow(individuals, i);
    if (row.empty()) continue;
    float f = factor(individuals.generation[i]);
    float c = individuals.genomicbase[i];
    if (c >= genomicthreshold) addgenotypeterms(genotype, c, f, row, npop, i);
    if (nefftr == 0) continue;
    // The phenotype masks, then for a genotyped individual the same again for its
    // genotype-and-phenotype sums, which lie next to the phenotype sums.
    if (!presencemasks(individuals, i, 1, nefftr, mask.data())) continue;
    const bool genotyped = individuals.genotyped[i] != 0;
    if (genotyped) std::copy(mask.begin(), mask.begin() + nefftr, mask.begin() + nefftr);
    withfixedwidth(genotyped ? 2 * nefftr : nefftr, [&](auto ncolumns) {
      addflaggedterms(flagged.data(), 2 * ncodes, mask.data(), ncolumns, f, row, npop, i);
    });
  }
  std::vector<float> sums((1 + 2 * ncodes) * width);
  for (std::size_t p = 0; p < width; ++p) {
    sums[p] = static_cast<float>(genotype[p + 1]);
    for (std::size_t a = 0; a < 2 * ncodes; ++a)
      sums[(1 + a) * width + p] = static_cast<float>(flagged[p * 2 * ncodes + a]);
  }
  return sums;
}

namespace {

// Writes one analysis to the report file: heading, empty line, two-column table of the
// analysis' npop sums (sums[0] for base population 1). Returns the counts of its base
// populations per size class 1..8.
table1<std::int32_t> writeanalysis(const typebasepop& basepop, const float* sums,
                                   std::string_view heading, std::string_view label) {
  io::writefreespaced(io::unit_equiv, {heading, label});
  io::writeempty(io::unit_equiv);
  writetableheader(2, 2,
                   titlecells({"Base population", "Equivalent number of"}, {"label", "base individuals"}, 1),
                   io::unit_equiv);
  table1<std::int32_t> classcounts;
  allocate1(classcounts, 8, 0);
  std::vector<std::string> tableline(2);
  for (std::int32_t p = 1; p <= basepop.npop; ++p) {
    const float equivalentnumber = sums[p - 1];
    tableline[0] = labelcell(basepop, p);
    tableline[1] = cellright(twodecimals(equivalentnumber));
    writetablebodyline(2, tableline, io::unit_equiv);
    ++classcounts[sizeclass(truncint32(equivalentnumber), {0, 2, 5, 10, 20, 50, 100})];
  }
  writetableclose(2, io::unit_equiv);
  return classcounts;
}

// Appends the Table 2 row of one analysis to the run log.
void writeclassrow(std::string_view rowname, const table1<std::int32_t>& classcounts) {
  std::vector<std::string> tableline{cellasis(rowname)};
  for (std::int32_t count : classcounts) tableline.push_back(cellright(inttextshort(count)));
  writetablebodyline(ncolsclasses, tableline, io::unit_log);
}

}  // namespace

// Reads the sums of every analysis (sumequivalentnumbers), the effect-trait codes and the
// base populations; writes the report file (created or replaced, then closed) and Table 2 to
// the run log. A failed write is an input/output failure.
void writeequivalentnumbers(const std::vector<float>& sums, const typeefftrait& efftrait,
                            const typebasepop& basepop) {
  const std::int32_t nefftr = efftrait.nefftr;
  const std::size_t width = static_cast<std::size_t>(basepop.npop);
  if (sums.size() != (1 + 2 * static_cast<std::size_t>(nefftr)) * width)
    internalerror("equivalent-number sums of another size than the analyses");
  io::openreport(io::unit_equiv);

  table1<std::int32_t> classcounts = writeanalysis(
      basepop, sums.data(),
      " Available genotype information expressed as equivalent number of base individuals genotyped", "");
  io::writefreespaced(io::unit_log,
                      {" Table 2. Number of base populations per category of equivalent number of base individuals"});
  // A class holds the sums whose integer part lies in its range: "< 1" every sum below 1.0,
  // "101+" those from 101.0 on.
  writetableheader(2, ncolsclasses,
                   titlecells({"", "< 1", "1-2", "3-5", "6-10", "11-20", "21-50", "51-100", "101+"},
                              {"Base population", "records", "records", "records", "records", "records",
                               "records", "records", "records"},
                              1),
                   io::unit_log);
  writeclassrow("Genotyped", classcounts);
  for (int kind = 1; kind <= 2; ++kind) {
    std::string_view heading =
        kind == 1 ? "  Available phenotype information expressed as equivalent number of base individuals, "
                    "trait & effect: "
                  : "  Available genotype & phenotype information expressed as equivalent number of base "
                    "individuals, trait & effect: ";
    for (std::int32_t code = 1; code <= nefftr; ++code) {
      std::string_view label = trimright(efftrait.label[code]);
      const std::size_t analysis = static_cast<std::size_t>(kind == 1 ? code : nefftr + code);
      classcounts = writeanalysis(basepop, sums.data() + analysis * width, heading, label);
      writeclassrow(label.substr(0, cellwidth), classcounts);
    }
  }
  writetableclose(ncolsclasses, io::unit_log);
  io::closeunit(io::unit_equiv);
}

// Reads generation, genotyped, effecttrait, genomicbase and the Q rows of individuals
// 1..nindiv, the effect-trait codes and the base populations; writes the report and Table 2.
// A Q-row entry outside 1..npop is an internal error; a failed write is an input/output
// failure.
void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop) {
  writeequivalentnumbers(sumequivalentnumbers(individuals, nindiv, efftrait.nefftr, basepop.npop), efftrait, basepop);
}

}  // namespace tvx
