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
#include <string_view>
#include <vector>

#include "platform/channels.h"
#include "platform/prefetch.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "reports/basepoptables.h"
#include "reports/reports.h"

namespace tvx {

namespace {

// The weighted sums of every base population 1..npop over the genomic base.
struct weightedsums {
  table1<float> size;         // sum of c * q
  table1<float> generations;  // sum of c * q * (generation - 1)
};

// The two title cells of the weighted-size column, in every table of the report.
constexpr std::string_view sizetitle1 = "Genomic base population";
constexpr std::string_view sizetitle2 = "(sum(c * q))";

// The weighted sums over the genomic base of individuals 1..nindiv, each rounded to 32-bit
// once complete. The members of the genomic base are few and far between, and so are their
// Q rows: a block of individuals at a time, the members are listed first, then their rows
// are summed while the rows of the members a few places ahead are being fetched. A Q-row
// entry outside 1..npop is an internal error.
weightedsums sumgenomicbase(const typeindividuals& individuals, std::int32_t nindiv, std::int32_t npop) {
  table1<double> size, generations;
  allocate1(size, npop, 0.0);
  allocate1(generations, npop, 0.0);
  constexpr std::int32_t blocksize = 4096;
  constexpr std::size_t ahead = 8;
  std::vector<std::int32_t> members(blocksize);
  for (std::int64_t first = 1; first <= nindiv; first += blocksize) {
    const std::int64_t last = std::min<std::int64_t>(nindiv, first + (blocksize - 1));
    std::size_t nmembers = 0;
    for (std::int32_t i = static_cast<std::int32_t>(first); i <= last; ++i) {
      members[nmembers] = i;
      nmembers += individuals.genomicbase[i] > genomicthreshold;
    }
    for (std::size_t m = 0; m < nmembers && m < ahead; ++m) prefetch(qrow(individuals, members[m]).data());
    for (std::size_t m = 0; m < nmembers; ++m) {
      if (m + ahead < nmembers) prefetch(qrow(individuals, members[m + ahead]).data());
      const std::int32_t i = members[m];
      float c = individuals.genomicbase[i];
      float distance = static_cast<float>(individuals.generation[i] - 1);
      for (const qentry& e : qrow(individuals, i)) {
        const std::int32_t pop = checkedpop(e, npop, i);
        float w = e.frac * c;
        float wgen = w * distance;
        if (wgen != 0.0f) generations[pop] += wgen;
        if (w != 0.0f) size[pop] += w;
      }
    }
  }
  return {roundedsums(size), roundedsums(generations)};
}

// The title line of a table: its number and its title without trailing blanks, joined by a
// blank.
void writetabletitle(int unit, std::string_view number, std::string_view title) {
  io::writerecord(unit, std::string(trimright(number)) + " " + std::string(trimright(title)));
}

// Table 1 of the report file: label, weighted size and weighted average number of
// generations per base population; "0" and "No info" where the weighted size is below 1.0E-8.
void writegenerationtable(const weightedsums& sums, const typebasepop& basepop) {
  writetabletitle(io::unit_wgen, "Table 1",
                  " Weighted average number of generations to genomic base population ");
  std::vector<std::string> titles = titlecells({"Base population", sizetitle1, "Weighted nr generations"},
                                               {"label", sizetitle2, "to genomic base pop"}, 1);
  writetableheader(2, 3, titles, io::unit_wgen);
  std::vector<std::string> tableline(3);
  for (std::int32_t p = 1; p <= basepop.npop; ++p) {
    const float size = sums.size[p];
    tableline[0] = labelcell(basepop, p);
    if (std::fabs(size) < genomicthreshold) {
      tableline[1] = cellright("0");
      tableline[2] = cellright("No info");
    } else {
      tableline[1] = cellright(twodecimals(size));
      tableline[2] = cellright(twodecimals(sums.generations[p] / size));
    }
    writetablebodyline(3, tableline, io::unit_wgen);
  }
  writetableclose(3, io::unit_wgen);
  io::writeempty(io::unit_wgen);
}

// The head and the one body row of a class table on the run log: the class counts under
// the class titles, each with unit below it.
void writeclasstable(const table1<std::int32_t>& counts, std::initializer_list<std::string_view> classtitles,
                     std::string_view unit) {
  const int ncols = static_cast<int>(classtitles.size()) + 1;
  std::vector<std::string_view> row1{sizetitle1};
  std::vector<std::string_view> row2{sizetitle2};
  row1.insert(row1.end(), classtitles.begin(), classtitles.end());
  row2.insert(row2.end(), classtitles.size(), unit);
  writetableheader(2, ncols, titlecells(row1, row2, 1), io::unit_log);
  std::vector<std::string> tableline{cellleft("all base populations")};
  for (std::int32_t count : counts) tableline.push_back(cellright(inttextshort(count)));
  writetablebodyline(ncols, tableline, io::unit_log);
  writetableclose(ncols, io::unit_log);
}

// Table 4.1: base populations per class of weighted size rounded to the nearest integer
// (7 classes); title line, two empty lines, the table, one further empty line.
void writesizeclasses(const weightedsums& sums) {
  table1<std::int32_t> counts;
  allocate1(counts, 7, 0);
  for (float size : sums.size) ++counts[sizeclass(truncint32(size + 0.5f), {2, 5, 10, 20, 50, 100})];
  writetabletitle(io::unit_log, "Table 4.1",
                  " Distribution of weighted size of genomic base population, calculated as the sum of (c * q)");
  io::writeempty(io::unit_log);
  io::writeempty(io::unit_log);
  writeclasstable(counts, {"0-2", "3-5", "6-10", "11-20", "21-50", "51-100", "100+"}, "individuals");
  io::writeempty(io::unit_log);
}

// Table 4.2: base populations with a weighted size of at least 1.0E-8 per class of their
// weighted average number of generations rounded to the nearest integer (5 classes; 0 is
// its own); title line directly followed by the table.
void writegenerationclasses(const weightedsums& sums) {
  table1<std::int32_t> counts;
  allocate1(counts, 5, 0);
  for (std::int64_t p = 1; p <= sums.size.count(); ++p) {
    const float size = sums.size[p];
    if (!(std::fabs(size) >= genomicthreshold)) continue;
    const std::int32_t ngenerations = truncint32(sums.generations[p] / size + 0.5f);
    ++counts[ngenerations == 0 ? 1 : 1 + sizeclass(ngenerations, {2, 5, 10})];
  }
  writetabletitle(io::unit_log, "Table 4.2",
                  " Distribution of number of generations to genomic base population, weighted with (c * q)");
  writeclasstable(counts, {"0", "1-2", "3-5", "6-10", "10+"}, "generations");
}

}  // namespace

// Reads generation, genomicbase and the Q rows of individuals 1..nindiv and the base
// populations; writes the report file (created or replaced, then closed) and Tables 4.1 and
// 4.2 to the run log. A Q-row entry outside 1..npop is an internal error; a failed write is
// an input/output failure.
void computeweightedgenerations(const typeindividuals& individuals, std::int32_t nindiv,
                                const typebasepop& basepop) {
  io::openreport(io::unit_wgen);
  const weightedsums sums = sumgenomicbase(individuals, nindiv, basepop.npop);
  writegenerationtable(sums, basepop);
  writesizeclasses(sums);
  writegenerationclasses(sums);
  io::closeunit(io::unit_wgen);
}

}  // namespace tvx
