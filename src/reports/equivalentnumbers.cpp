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
#include <exception>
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

// The generation factor 0.5^(generation - 1) as a 32-bit real with gradual underflow, from
// factors (generations 0..size-1) for the usual generations (std::ldexp is slow to call ten
// million times).
float generationfactor(const std::vector<float>& factors, std::int32_t generation) {
  if (generation >= 0 && static_cast<std::size_t>(generation) < factors.size())
    return factors[static_cast<std::size_t>(generation)];
  return std::ldexp(1.0f, 1 - generation);
}

// The base population of an entry of individual i's Q row, which must lie in lo..hi of the
// part.
std::int32_t partpop(const equivalentpart& part, const qentry& e, std::int64_t i) {
  if (e.pop < part.lo || e.pop > part.hi) [[unlikely]]
    badqentry(i, e.pop, part.npop);
  return e.pop;
}

// Adds the term q * f of entries begin..end-1 of one individual's Q row to the sums of their
// base populations (stride sums per base population, base population lo first) in columns
// 0..width-1, masked by their column of mask (presencemasks.h). The phenotype term
// (w * q) * f with the flag w = 1.0 is q * f; a code without the flag receives +0.0.
template <class Width>
void addflaggedterms(const equivalentpart& part, double* sums, std::size_t stride, const std::uint64_t* mask,
                     Width width, float f, const qrowview& row, std::size_t begin, std::size_t end,
                     std::int64_t i) {
  for (std::size_t x = begin; x < end; ++x) {
    const qentry e = row[x];
    const std::size_t k = static_cast<std::size_t>(partpop(part, e, i) - part.lo);
    const float term = e.frac * f;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(term));
    double* s = sums + k * stride;
    for (int c = 0; c < width; ++c) s[c] += maskedterm(bits, mask[c]);
  }
}

}  // namespace

void startequivalentpart(equivalentpart& part, std::int32_t npop, std::int32_t nefftr, std::int32_t lo,
                         std::int32_t hi) {
  part.npop = npop;
  part.nefftr = nefftr;
  part.lo = lo;
  part.hi = hi;
  const std::size_t width = static_cast<std::size_t>(std::max(hi - lo + 1, 0));
  const std::size_t ncodes = static_cast<std::size_t>(std::max(nefftr, 0));
  part.genotype.assign(width, 0.0);
  part.flagged.assign(width * 2 * ncodes, 0.0);
  part.mask.assign(2 * ncodes, 0);
  part.factors.clear();
  for (int g = 0; g <= 160; ++g) part.factors.push_back(std::ldexp(1.0f, 1 - g));
}

void addequivalentterms(equivalentpart& part, const typeindividuals& individuals, std::int64_t i,
                        const qrowview& row, std::size_t begin, std::size_t end, bool flagschecked) {
  const float f = generationfactor(part.factors, individuals.generation[i]);
  const float c = individuals.genomicbase[i];
  if (c >= genomicthreshold) {
    for (std::size_t x = begin; x < end; ++x) {
      const qentry e = row[x];
      const std::size_t k = static_cast<std::size_t>(partpop(part, e, i) - part.lo);
      const float term = (c * e.frac) * f;
      if (term != 0.0f) part.genotype[k] += term;
    }
  }
  const std::int32_t nefftr = part.nefftr;
  if (nefftr == 0) return;
  // The phenotype masks, then for a genotyped individual the same again for its
  // genotype-and-phenotype sums, which lie next to the phenotype sums.
  std::uint64_t* mask = part.mask.data();
  if (!(flagschecked ? checkedpresencemasks(individuals, i, 1, nefftr, mask)
                     : presencemasks(individuals, i, 1, nefftr, mask)))
    return;
  const bool genotyped = individuals.genotyped[i] != 0;
  if (genotyped) std::copy(mask, mask + nefftr, mask + nefftr);
  withfixedwidth(genotyped ? 2 * nefftr : nefftr, [&](auto ncolumns) {
    addflaggedterms(part, part.flagged.data(), 2 * static_cast<std::size_t>(nefftr), mask, ncolumns, f, row,
                    begin, end, i);
  });
}

void splitequivalentpart(equivalentpart& part, equivalentpart& upper, std::int32_t middle) {
  startequivalentpart(upper, part.npop, part.nefftr, middle, part.hi);
  // The part's tables keep their first size when it is split again, so the sums of
  // middle..hi are counted out, not taken to the tables' end.
  const std::ptrdiff_t from = middle - part.lo, count = part.hi - middle + 1;
  const std::ptrdiff_t width = 2 * static_cast<std::ptrdiff_t>(part.nefftr);
  std::copy_n(part.genotype.begin() + from, count, upper.genotype.begin());
  std::copy_n(part.flagged.begin() + from * width, count * width, upper.flagged.begin());
  part.hi = middle - 1;
}

void putequivalentpart(const equivalentpart& part, std::vector<float>& sums) {
  const std::size_t width = static_cast<std::size_t>(part.npop);
  const std::size_t ncodes = static_cast<std::size_t>(part.nefftr);
  for (std::int32_t pop = part.lo; pop <= part.hi; ++pop) {
    const std::size_t k = static_cast<std::size_t>(pop - part.lo);
    const std::size_t p = static_cast<std::size_t>(pop - 1);
    sums[p] = static_cast<float>(part.genotype[k]);
    for (std::size_t a = 0; a < 2 * ncodes; ++a)
      sums[(1 + a) * width + p] = static_cast<float>(part.flagged[k * 2 * ncodes + a]);
  }
}

std::vector<float> sumequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                                        std::int32_t nefftr, std::int32_t npop) {
  std::vector<float> sums((1 + 2 * static_cast<std::size_t>(std::max(nefftr, 0))) *
                          static_cast<std::size_t>(std::max(npop, 0)));
  equivalentpart part;
  startequivalentpart(part, npop, nefftr, 1, npop);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    if (i + rowsahead <= nindiv) prefetchqrow(individuals, i + rowsahead);
    const qrowview row = qrow(individuals, i);
    if (!row.empty()) addequivalentterms(part, individuals, i, row, 0, row.size());
  }
  putequivalentpart(part, sums);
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

// The sums made ahead are written here, at the report's own step, or the stop met while
// making them raised here, so that the run ends as with the steps in turn.
void computeequivalentnumbers(const typeindividuals& individuals, std::int32_t nindiv,
                              const typeefftrait& efftrait, const typebasepop& basepop,
                              equivalentsumsahead& ahead) {
  if (!ahead.made) {
    computeequivalentnumbers(individuals, nindiv, efftrait, basepop);
    return;
  }
  if (ahead.stop) std::rethrow_exception(ahead.stop);
  writeequivalentnumbers(ahead.sums, efftrait, basepop);
}

}  // namespace tvx
