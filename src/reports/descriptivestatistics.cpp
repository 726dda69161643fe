// Descriptive statistics report: how many base individuals every base population has, by
// record type, and how the base populations spread over size classes.
//
// Entry point: computedescriptivestatistics (reports.h). A base individual is an individual with
// at least one parent code above nindiv (an unknown parent of base population code - nindiv).
// Record types: 1 both parents unknown and of one base population; 2 both unknown and of two
// base populations (counted in each); 3 one parent unknown (counted in its base population).
// Writes to the run log three lines and Table 1 (base populations per size class of their
// total), and to "TVX_DescriptiveStats.log" Table 1.1 (one row per base population).
#include <string>
#include <vector>

#include "platform/channels.h"
#include "platform/tablewriter.h"
#include "platform/textfmt.h"
#include "records/table2.h"
#include "reports/basepoptables.h"
#include "reports/reports.h"

namespace tvx {

namespace {

constexpr int ncolssize = 10;    // Table 1
constexpr int ncolsdetail = 6;   // Table 1.1

// Total number of base individuals of base population p over the three record types.
std::int64_t basetotal(const table2<std::int32_t>& typecounts, std::int32_t p) {
  return static_cast<std::int64_t>(typecounts(1, p)) + typecounts(2, p) + typecounts(3, p);
}

// Writes the three count lines and Table 1 to the run log from the counts of size classes
// 1..9.
void writesizetable(std::int32_t npop, std::int32_t nbaseindiv, const table1<std::int32_t>& classcounts) {
  io::writefreespaced(io::unit_log, {" Number of base populations in pedigree: ", npop});
  io::writefreespaced(io::unit_log, {" Total number of base animals in pedigree: ", nbaseindiv});
  io::writefreespaced(io::unit_log,
                      {" Table 1. Number of base populations per category of base population size"});
  std::vector<std::string> titles =
      titlecells({"", "1-2", "3-5", "6-10", "11-20", "21-50", "51-100", "101-200", "201-500", "500+"},
                 {"Base population", "records", "records", "records", "records", "records", "records",
                  "records", "records", "records"},
                 1);
  writetableheader(2, ncolssize, titles, io::unit_log);
  std::vector<std::string> tableline;
  tableline.push_back(cellleft("In pedigree"));
  for (std::int32_t count : classcounts) tableline.push_back(cellright(inttext(count, 9)));
  writetablebodyline(ncolssize, tableline, io::unit_log);
  writetableclose(ncolssize, io::unit_log);
}

// Writes "TVX_DescriptiveStats.log": its title line and Table 1.1 from the record-type counts.
void writedetailfile(std::int32_t nindiv, const typebasepop& basepop, const table2<std::int32_t>& typecounts) {
  io::openreport(io::unit_descr);
  io::writefreespaced(io::unit_descr,
                      {" Table 1.1. Number of base individuals in pedigree by base population and record type"});
  io::writeempty(io::unit_descr);
  std::vector<std::string> titles =
      titlecells({"Base population", "Base population", "Total number of", "two unknown parents &",
                  "two unknown parents &", "one unknown parent &"},
                 {"label", "yostra code", "base individuals", "one base population", "two base populations",
                  "one base population"},
                 2);
  writetableheader(2, ncolsdetail, titles, io::unit_descr);
  std::vector<std::string> tableline(ncolsdetail);
  for (std::int32_t p = 1; p <= basepop.npop; ++p) {
    tableline[0] = labelcell(basepop, p);
    tableline[1] = cellright(inttextshort(static_cast<std::int64_t>(nindiv) + p));
    tableline[2] = cellright(inttextshort(basetotal(typecounts, p)));
    for (std::int32_t type = 1; type <= 3; ++type) tableline[2 + type] = cellright(inttextshort(typecounts(type, p)));
    writetablebodyline(ncolsdetail, tableline, io::unit_descr);
  }
  writetableclose(ncolsdetail, io::unit_descr);
  io::closeunit(io::unit_descr);
}

}  // namespace

// Reads the parent codes of individuals 1..nindiv and the number and labels of the base
// populations; writes the run-log lines and Table 1, then the report file. A parent code
// above nindiv that names no base population is an internal error (the pedigree reader
// never gives one); a failed write is an input/output failure.
void computedescriptivestatistics(const typeindividuals& individuals, std::int32_t nindiv,
                                  const typebasepop& basepop) {
  const std::int32_t npop = basepop.npop;
  table2<std::int32_t> typecounts;  // (record type, base population): base individuals
  allocate2(typecounts, 3, npop, 0);
  std::int32_t nbaseindiv = 0;
  for (std::int32_t i = 1; i <= nindiv; ++i) {
    const std::int32_t s = individuals.sire[i];
    const std::int32_t d = individuals.dam[i];
    if (s > nindiv && d > nindiv) {
      ++nbaseindiv;
      std::int32_t pi = unknownparentpop(s, nindiv, npop, i);
      std::int32_t pj = unknownparentpop(d, nindiv, npop, i);
      if (pi == pj) {
        ++typecounts(1, pi);
      } else {
        ++typecounts(2, pi);
        ++typecounts(2, pj);
      }
    } else if (s > nindiv) {
      ++nbaseindiv;
      ++typecounts(3, unknownparentpop(s, nindiv, npop, i));
    } else if (d > nindiv) {
      ++nbaseindiv;
      ++typecounts(3, unknownparentpop(d, nindiv, npop, i));
    }
  }

  table1<std::int32_t> classcounts;
  allocate1(classcounts, 9, 0);
  for (std::int32_t p = 1; p <= npop; ++p)
    ++classcounts[sizeclass(basetotal(typecounts, p), {2, 5, 10, 20, 50, 100, 200, 500})];

  writesizetable(npop, nbaseindiv, classcounts);
  writedetailfile(nindiv, basepop, typecounts);
}

}  // namespace tvx
