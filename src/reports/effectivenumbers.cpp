// Equivalent numbers report: the genotype and phenotype information behind every base
// population, expressed as an equivalent number of base individuals.
//
// Entry point: computeeffectivenumbers (reports.h). An individual adds to base population p
// the term (w * q(p)) * f: w its weight in the analysis, q(p) its Q-row fraction of p and
// f = 0.5^(generation - 1) as a 32-bit real (2.0 at generation 0, gradual underflow towards
// 0 for deep generations). Analyses, in the order they are written: the genotype analysis
// (individuals with a genomic base contribution of at least the 32-bit 1.0E-8, weighted by
// it), one phenotype analysis per effect-trait code (all individuals, weighted by their
// presence flag) and one genotype-and-phenotype analysis per code (genotyped individuals,
// weighted by their presence flag). Terms are 32-bit; every sum is added in 64-bit in
// internal-code order and rounded to 32-bit once complete. One pass over the individuals
// fills the sums of all analyses. Writes one two-column table per analysis to
// "TVX_EquivalentNrBaseIndiv" and one row per analysis of Table 2 (base populations per
// size class) to the run log.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "driver/channels.h"
#include "driver/tablewriter.h"
#include "driver/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/reports.h"

namespace tvx {

namespace {

constexpr float genomicthreshold = 1.0E-8f;
constexpr int ncolsclasses = 9;  // Table 2

// Adds the terms (w * q) * f of one individual's Q row to the sums of one analysis.
void addterms(double* sums, float w, float f, std::span<const qentry> row, std::int32_t npop,
              std::int64_t i) {
  for (const qentry& e : row) {
    std::size_t k = qcolumn(e, npop, i);
    float term = (w * e.frac) * f;
    if (term != 0.0f) sums[k] += term;
  }
}

// The sums of all 1 + 2 * nefftr analyses, analysis a in sums[a * npop .. a * npop + npop - 1]:
// a = 0 genotype, a = c phenotype of code c, a = nefftr + c genotype and phenotype of code c.
std::vector<double> sumanalyses(const typeindividuals& individuals, std::int32_t nindiv,
                                std::int32_t nefftr, std::int32_t npop) {
  const std::size_t width = static_cast<std::size_t>(npop);
  std::vector<double> sums((1 + 2 * static_cast<std::size_t>(nefftr)) * width, 0.0);
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    std::span<const qentry> row = ggcovrow(individuals, i);
    if (row.empty()) continue;
    const std::size_t ii = static_cast<std::size_t>(i);
    float f = std::ldexp(1.0f, 1 - individuals.generation[ii]);
    float c = individuals.genomicbase[ii];
    if (c >= genomicthreshold) addterms(sums.data(), c, f, row, npop, i);
    if (nefftr == 0) continue;
    const std::uint8_t* flags = &individuals.effecttrait[etindex(individuals, i, 1)];
    const bool genotyped = individuals.genotyped[ii] != 0;
    for (std::int32_t code = 1; code <= nefftr; ++code) {
      std::uint8_t flag = flags[code - 1];
      if (flag == 0) continue;
      float w = static_cast<float>(flag);
      addterms(sums.data() + static_cast<std::size_t>(code) * width, w, f, row, npop, i);
      if (genotyped)
        addterms(sums.data() + static_cast<std::size_t>(nefftr + code) * width, w, f, row, npop, i);
    }
  }
  return sums;
}

// Writes one analysis to the report file: heading, empty line, two-column table of the
// analysis' npop sums. Returns the counts of its base populations per size class.
std::vector<std::int32_t> writeanalysis(const typebasepop& basepop, const double* sums,
                                        std::string_view heading, std::string_view label) {
  io::writefreespaced(io::unit_equiv, {heading, label});
  io::writeempty(io::unit_equiv);
  writetableheader(2, 2,
                   titlecells({"Base population", "Equivalent number of"}, {"label", "base individuals"}, 1),
                   io::unit_equiv);
  std::vector<std::int32_t> nbasecat(8, 0);
  std::vector<std::string> tableline(2);
  for (std::int32_t p = 1; p <= basepop.npop; ++p) {
    float sumeffectivenumber = static_cast<float>(sums[p - 1]);
    tableline[0] = cellasis(trimright(basepop.label[static_cast<std::size_t>(p)]));
    tableline[1] = cellright(realtext152(sumeffectivenumber));
    writetablebodyline(2, tableline, io::unit_equiv);
    std::int32_t ntotal = truncint32(sumeffectivenumber);
    ++nbasecat[static_cast<std::size_t>(sizeclass(ntotal, {0, 2, 5, 10, 20, 50, 100}) - 1)];
  }
  writetableclose(2, io::unit_equiv);
  return nbasecat;
}

// Appends the Table 2 row of one analysis to the run log.
void writeclassrow(std::string_view rowname, const std::vector<std::int32_t>& nbasecat) {
  std::vector<std::string> tableline{cellasis(rowname)};
  for (std::int32_t count : nbasecat) tableline.push_back(cellright(inttextshort(count)));
  writetablebodyline(ncolsclasses, tableline, io::unit_log);
}

}  // namespace

// Reads generation, genotyped, effecttrait, genomicbase and the Q rows of individuals
// 1..nindiv, the effect-trait codes and the base populations; writes the report file
// (created or replaced, then closed) and Table 2 to the run log. A Q-row entry outside
// 1..npop is an internal error; a failed write is an input/output failure.
void computeeffectivenumbers(const typeindividuals& individuals, std::int32_t nindiv,
                             const typeefftrait& efftrait, const typebasepop& basepop) {
  const std::int32_t npop = basepop.npop;
  const std::int32_t nefftr = efftrait.nefftr;
  io::openoutput(io::unit_equiv, "TVX_EquivalentNrBaseIndiv", io::reclen_report, "equivalent numbers report");
  std::vector<double> sums = sumanalyses(individuals, nindiv, nefftr, npop);
  const std::size_t width = static_cast<std::size_t>(npop);

  std::vector<std::int32_t> nbasecat = writeanalysis(
      basepop, sums.data(),
      " Available genotype information expressed as equivalent number of base individuals genotyped", "");
  io::writefreespaced(io::unit_log,
                      {" Table 2. Number of base populations per category of equivalent number of base individuals"});
  writetableheader(2, ncolsclasses,
                   titlecells({"", "< 0.01", "0.1-2", "3-5", "6-10", "11-20", "21-50", "51-100", "100+"},
                              {"Base population", "records", "records", "records", "records", "records",
                               "records", "records", "records"},
                              1),
                   io::unit_log);
  writeclassrow("Genotyped", nbasecat);
  for (int kind = 1; kind <= 2; ++kind) {
    std::string_view heading =
        kind == 1 ? "  Available phenotype information expressed as equivalent number of base individuals, "
                    "trait & effect: "
                  : "  Available genotype & phenotype information expressed as equivalent number of base "
                    "individuals, trait & effect: ";
    for (std::int32_t code = 1; code <= nefftr; ++code) {
      std::string_view label = trimright(efftrait.label[static_cast<std::size_t>(code)]);
      std::size_t analysis = static_cast<std::size_t>(kind == 1 ? code : nefftr + code);
      nbasecat = writeanalysis(basepop, sums.data() + analysis * width, heading, label);
      writeclassrow(label.substr(0, cellwidth), nbasecat);
    }
  }
  writetableclose(ncolsclasses, io::unit_log);
  io::closeunit(io::unit_equiv);
}

}  // namespace tvx
