// Weighted generations report: for every base population the weighted size of its share of
// the genomic base population and the weighted average number of generations to it.
//
// Entry point: computeweightedgenerations (reports.h). The genomic base is every individual
// whose genomic base contribution c is above the 32-bit 1.0E-8; it counts for base
// population p with the weight w = q(p) * c (q its Q-row fraction of p) at the distance
// generation - 1. Writes Table 1 to "TVX_WeightedNrGenerations.log" and Tables 4.1 (weighted
// size classes) and 4.2 (classes of the weighted average number of generations) to the run
// log. Terms are 32-bit products; sums over individuals are added in 64-bit in internal-code
// order and rounded to 32-bit once finished; quotients and classes work on those 32-bit sums.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/prefetch.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/reports.h"

namespace tvx {

namespace {

// Working state of the report, read by its three table writers.
struct avggenstate {
  const typebasepop* basepop = nullptr;
  std::vector<float> weightedcountindiv;      // 0..npop-1: sum of c * q
  std::vector<float> weightedsumgenerations;  // 0..npop-1: sum of c * q * (generation - 1)
  std::string tableid;                        // number of the table written next
  std::string tabletitle;                     // its title
  std::string coltitle[2];                    // title cells of the weighted-size column
  std::vector<std::int32_t> nbasecat;         // class counts of Table 4.1 or 4.2
};

// The weighted sums over the genomic base, each rounded to 32-bit once complete. The
// members of the genomic base are few and far between, and so are their Q rows: a block of
// individuals at a time, the members are listed first, then their rows are summed while the
// rows of the members a few places ahead are being fetched.
void sumgenomicbase(const typeindividuals& individuals, std::int32_t nindiv, avggenstate& st) {
  const std::int32_t npop = st.basepop->npop;
  std::vector<double> count(static_cast<std::size_t>(npop), 0.0);
  std::vector<double> sumgen(static_cast<std::size_t>(npop), 0.0);
  constexpr std::int32_t blocksize = 4096;
  constexpr std::size_t ahead = 8;
  std::vector<std::int32_t> members(blocksize);
  for (std::int64_t first = 1; first <= nindiv; first += blocksize) {
    const std::int64_t last = std::min<std::int64_t>(nindiv, first + (blocksize - 1));
    std::size_t nmembers = 0;
    for (std::int32_t i = static_cast<std::int32_t>(first); i <= last; ++i) {
      members[nmembers] = i;
      nmembers += individuals.genomicbase[static_cast<std::size_t>(i)] > genomicthreshold;
    }
    for (std::size_t m = 0; m < nmembers && m < ahead; ++m)
      prefetch(qrow(individuals, members[m]).data());
    for (std::size_t m = 0; m < nmembers; ++m) {
      if (m + ahead < nmembers) prefetch(qrow(individuals, members[m + ahead]).data());
      const std::int32_t i = members[m];
      float c = individuals.genomicbase[static_cast<std::size_t>(i)];
      float distance = static_cast<float>(individuals.generation[static_cast<std::size_t>(i)] - 1);
      for (const qentry& e : qrow(individuals, i)) {
        std::size_t k = qcolumn(e, npop, i);
        float w = e.frac * c;
        float wgen = w * distance;
        if (wgen != 0.0f) sumgen[k] += wgen;
        if (w != 0.0f) count[k] += w;
      }
    }
  }
  st.weightedcountindiv.assign(count.begin(), count.end());
  st.weightedsumgenerations.assign(sumgen.begin(), sumgen.end());
}

// The title line of a table: its id and title without trailing blanks, joined by a blank.
void writetabletitle(const avggenstate& st, int iunit) {
  io::writerecord(iunit, std::string(trimright(st.tableid)) + " " + std::string(trimright(st.tabletitle)));
}

// Table 1 of the report file: label, weighted size and weighted average number of
// generations per base population; "0" and "No info" where the weighted size is below 1.0E-8.
void writeverbosetableavggeneration(const avggenstate& st) {
  const typebasepop& basepop = *st.basepop;
  writetabletitle(st, io::unit_wgen);
  std::vector<std::string> titles =
      titlecells({"Base population", st.coltitle[0], "Weighted nr generations"},
                 {"label", st.coltitle[1], "to genomic base pop"}, 1);
  writetableheader(2, 3, titles, io::unit_wgen);
  std::vector<std::string> tableline(3);
  for (std::int32_t p = 1; p <= basepop.npop; ++p) {
    float size = st.weightedcountindiv[static_cast<std::size_t>(p - 1)];
    float sumgen = st.weightedsumgenerations[static_cast<std::size_t>(p - 1)];
    tableline[0] = cellasis(trimright(basepop.label[static_cast<std::size_t>(p)]));
    if (std::fabs(size) < genomicthreshold) {
      tableline[1] = cellright("0");
      tableline[2] = cellright("No info");
    } else {
      tableline[1] = cellright(realtext152(size));
      tableline[2] = cellright(realtext152(sumgen / size));
    }
    writetablebodyline(3, tableline, io::unit_wgen);
  }
  writetableclose(3, io::unit_wgen);
  io::writeempty(io::unit_wgen);
}

// The head and the one body row of a class table on the run log.
void writesummarytable(const avggenstate& st, std::initializer_list<std::string_view> classtitles,
                       std::string_view unit) {
  const int ncols = static_cast<int>(classtitles.size()) + 1;
  std::vector<std::string_view> row1{st.coltitle[0]};
  std::vector<std::string_view> row2{st.coltitle[1]};
  row1.insert(row1.end(), classtitles.begin(), classtitles.end());
  row2.insert(row2.end(), classtitles.size(), unit);
  writetableheader(2, ncols, titlecells(row1, row2, 1), io::unit_log);
  std::vector<std::string> tableline{cellleft("all base populations")};
  for (std::int32_t count : st.nbasecat) tableline.push_back(cellright(inttextshort(count)));
  writetablebodyline(ncols, tableline, io::unit_log);
  writetableclose(ncols, io::unit_log);
}

// Table 4.1: title line, two empty lines, the table, one further empty line.
void writesummarytableweightedsize(const avggenstate& st) {
  writetabletitle(st, io::unit_log);
  io::writeempty(io::unit_log);
  io::writeempty(io::unit_log);
  writesummarytable(st, {"0-2", "3-5", "6-10", "11-20", "21-50", "51-100", "100+"}, "individuals");
  io::writeempty(io::unit_log);
}

// Table 4.2: title line directly followed by the table.
void writesummarytableweightedgenerations(const avggenstate& st) {
  writetabletitle(st, io::unit_log);
  writesummarytable(st, {"0", "1-2", "3-5", "6-10", "10+"}, "generations");
}

// Base populations per class of weighted size rounded to the nearest integer (7 classes).
void countweightedsize(avggenstate& st) {
  st.nbasecat.assign(7, 0);
  for (float size : st.weightedcountindiv) {
    std::int32_t ntotal = truncint32(size + 0.5f);
    ++st.nbasecat[static_cast<std::size_t>(sizeclass(ntotal, {2, 5, 10, 20, 50, 100}) - 1)];
  }
}

// Base populations with a weighted size of at least 1.0E-8 per class of their weighted
// average number of generations rounded to the nearest integer (5 classes; 0 is its own).
void countweightedgenerations(avggenstate& st) {
  st.nbasecat.assign(5, 0);
  for (std::size_t k = 0; k < st.weightedcountindiv.size(); ++k) {
    float size = st.weightedcountindiv[k];
    if (!(std::fabs(size) >= genomicthreshold)) continue;
    std::int32_t ntotal = truncint32(st.weightedsumgenerations[k] / size + 0.5f);
    int icat = ntotal == 0 ? 1 : 1 + sizeclass(ntotal, {2, 5, 10});
    ++st.nbasecat[static_cast<std::size_t>(icat - 1)];
  }
}

}  // namespace

// Reads generation, genomicbase and the Q rows of individuals 1..nindiv and the base
// populations; writes the report file (created or replaced, then closed) and Tables 4.1 and
// 4.2 to the run log. A Q-row entry outside 1..npop is an internal error; a failed write is
// an input/output failure.
void computeweightedgenerations(const typeindividuals& individuals, std::int32_t nindiv,
                            const typebasepop& basepop) {
  io::openreport(io::unit_wgen);
  avggenstate st;
  st.basepop = &basepop;
  sumgenomicbase(individuals, nindiv, st);

  st.tableid = "Table 1";
  st.tabletitle = " Weighted average number of generations to genomic base population ";
  st.coltitle[0] = "Genomic base population";
  st.coltitle[1] = "(sum(c * q))";
  writeverbosetableavggeneration(st);

  countweightedsize(st);
  st.tableid = "Table 4.1";
  st.tabletitle = " Distribution of weighted size of genomic base population, calculated as the sum of (c * q)";
  writesummarytableweightedsize(st);

  countweightedgenerations(st);
  st.tableid = "Table 4.2";
  st.tabletitle = " Distribution of number of generations to genomic base population, weighted with (c * q)";
  writesummarytableweightedgenerations(st);

  io::closeunit(io::unit_wgen);
}

}  // namespace tvx
