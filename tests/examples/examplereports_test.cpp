// The report tables of the bundled examples, checked against a reference computation that
// reads the examples' inputs itself (examplereference.h). The files checked are the expected
// outputs in tests/fixtures/examples/<case>/, which the program writes (make regen-examples)
// and which examples_test.cpp holds it to byte for byte: every number of their tables, the
// counts on the screen and in the run log, and the base-population labels (in yostra mode the
// labels come from the solver code file, which the reference does not read: there the labels
// of the descriptive statistics report are taken as given and the other tables must agree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "examples/examplereference.h"
#include "support/run.h"

namespace {

using tvxtest::examplereference;
using tvxtest::readfile;

using row = std::vector<std::string>;
using table = std::vector<row>;

std::string trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The body rows of every report table in text, in order: a table is a bar row of "=", its
// title rows, a bar row, its body rows and a closing bar row; each body row as its cells of
// 25 characters without their surrounding blanks.
std::vector<table> tablesof(const std::string& text) {
  std::vector<table> tables;
  int bars = 0;
  for (const std::string& line : tvxtest::lines(text)) {
    if (!line.empty() && line.find_first_not_of("= ") == std::string::npos) {
      if (bars++ % 3 == 0) tables.emplace_back();
      continue;
    }
    if (bars % 3 != 2) continue;
    row cells;
    for (std::size_t pos = 0; pos < line.size(); pos += 26) cells.push_back(trim(line.substr(pos, 25)));
    tables.back().push_back(cells);
  }
  return tables;
}

// The integer that ends the first line of text holding label (-1 when there is none).
long long numberafter(const std::string& text, const std::string& label) {
  for (const std::string& line : tvxtest::lines(text))
    if (line.find(label) != std::string::npos) return std::stoll(line.substr(line.find_last_of(' ') + 1));
  ADD_FAILURE() << "no line with " << label;
  return -1;
}

std::string twodecimals(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

std::string cut(const std::string& s, std::size_t n) { return trim(s.substr(0, n)); }

// The report files of one example and its reference figures.
struct example {
  examplereference ref;
  std::string screen, log, descr, autosim, wgen, equiv;
  std::vector<std::string> labels;  // base-population labels without surrounding blanks
};

example load(const std::string& name) {
  example e;
  const std::string expected = tvxtest::fixture("examples/" + name + "/");
  e.ref = tvxtest::referenceof(std::string(TVX_EXAMPLES) + "/" + name, "example.inp");
  e.screen = readfile(expected + "stdout.txt");
  e.log = readfile(expected + "Tessivondra.log");
  e.descr = readfile(expected + "TVX_DescriptiveStats.log");
  e.autosim = readfile(expected + "TVX_AutoSimilarity.log");
  e.wgen = readfile(expected + "TVX_WeightedNrGenerations.log");
  e.equiv = readfile(expected + "TVX_EquivalentNrBaseIndiv");
  e.labels = e.ref.poplabels;
  if (e.ref.yostra) {
    e.labels.clear();
    const std::vector<table> descr = tablesof(e.descr);
    for (const row& r : descr.at(0)) e.labels.push_back(r.at(0));
  }
  EXPECT_EQ(e.labels.size(), static_cast<std::size_t>(e.ref.npop));
  return e;
}

class ExampleReports : public testing::TestWithParam<const char*> {};

// The counts on the screen and in the run log: base populations, records, the highest parent
// code, individuals per generation and genotyped individuals with a genomic base contribution.
TEST_P(ExampleReports, CountsOnTheScreenAndInTheRunLog) {
  const example e = load(GetParam());
  EXPECT_EQ(numberafter(e.screen, "InitialiseBasePop: number of base populations"), e.ref.npop);
  EXPECT_EQ(numberafter(e.screen, "InitialiseBasePop: number of pedigree records"), e.ref.nindiv);
  EXPECT_EQ(numberafter(e.screen, "MakeQmatrix: highest base population ID"), e.ref.highestparentcode);
  EXPECT_EQ(numberafter(e.screen, "MakeQmatrix: number of base populations"), e.ref.highestparentcode - e.ref.nindiv);
  std::vector<int> pergeneration;
  for (const std::string& line : tvxtest::lines(e.screen))
    if (line.rfind(" Generation ", 0) == 0) pergeneration.push_back(std::stoi(line.substr(line.find(':') + 1)));
  EXPECT_EQ(pergeneration, e.ref.pergeneration);
  EXPECT_EQ(numberafter(e.log, "Number of genotyped individuals providing (some) genomic information"),
            e.ref.ngenomicbase);
}

TEST_P(ExampleReports, DescriptiveStatistics) {
  const example e = load(GetParam());
  EXPECT_EQ(numberafter(e.log, "Number of base populations in pedigree:"), e.ref.npop);
  EXPECT_EQ(numberafter(e.log, "Total number of base animals in pedigree:"), e.ref.nbaseindiv);
  row classes = {"In pedigree"};
  for (int count : e.ref.sizeclasses) classes.push_back(std::to_string(count));
  EXPECT_EQ(tablesof(e.log).at(0), table{classes});
  table want;
  for (std::int32_t p = 1; p <= e.ref.npop; ++p) {
    const std::vector<int>& types = e.ref.recordtypes[p - 1];
    want.push_back({e.labels[p - 1], std::to_string(e.ref.nindiv + p), std::to_string(types[0] + types[1] + types[2]),
                    std::to_string(types[0]), std::to_string(types[1]), std::to_string(types[2])});
  }
  EXPECT_EQ(tablesof(e.descr).at(0), want);
}

// Per analysis: the per-population table and the near-unity partners in the report file, its
// summary row and histogram row in the run log.
TEST_P(ExampleReports, AutoSimilarity) {
  const example e = load(GetParam());
  const std::vector<table> report = tablesof(e.autosim);
  const std::vector<table> log = tablesof(e.log);
  ASSERT_EQ(report.size(), 2 * e.ref.autosim.size());
  table summary, histogram;
  for (std::size_t an = 0; an < e.ref.autosim.size(); ++an) {
    const tvxtest::refautosim& as = e.ref.autosim[an];
    SCOPED_TRACE(as.name);
    table perpop, partners;
    for (std::size_t p = 0; p < e.labels.size(); ++p) {
      if (!as.hasinfo[p]) {
        perpop.push_back({e.labels[p], "No information in data!", "", "", "", ""});
        continue;
      }
      perpop.push_back({e.labels[p], twodecimals(as.minimum[p]), twodecimals(as.maximum[p]), twodecimals(as.mean[p]),
                        std::to_string(as.nzero[p]), std::to_string(as.nunity[p])});
      // Ten partners to a row; only the first row names the base population.
      row r = {cut(e.labels[p], 22)};
      for (int partner : as.partners[p]) {
        if (r.size() == 11) {
          partners.push_back(r);
          r = {""};
        }
        r.push_back(cut(e.labels[partner - 1], 19));
      }
      partners.push_back(r);
    }
    EXPECT_EQ(report[2 * an], perpop);
    // The own cell is the label's first 22 characters, then " ~ ".
    table gotpartners = report[2 * an + 1];
    for (row& r : gotpartners)
      if (!r.empty() && !r[0].empty()) {
        EXPECT_EQ(r[0].back(), '~') << r[0];
        r[0] = trim(r[0].substr(0, r[0].size() - 1));
      }
    EXPECT_EQ(gotpartners, partners);
    const std::string name = cut(as.name, 25);
    summary.push_back({name, std::to_string(e.ref.npop), std::to_string(as.nnoinfo), std::to_string(as.nbasepopunity)});
    row bins = {name};
    for (int count : as.histogram) bins.push_back(std::to_string(count));
    histogram.push_back(bins);
  }
  EXPECT_EQ(log.at(1), summary);
  EXPECT_EQ(log.at(2), histogram);
}

TEST_P(ExampleReports, WeightedGenerations) {
  const example e = load(GetParam());
  table want;
  for (std::size_t p = 0; p < e.labels.size(); ++p) {
    const float size = e.ref.weightedsize[p];
    if (std::fabs(size) < 1.0e-8f)
      want.push_back({e.labels[p], "0", "No info"});
    else
      want.push_back({e.labels[p], twodecimals(size), twodecimals(e.ref.weightedgenerations[p] / size)});
  }
  EXPECT_EQ(tablesof(e.wgen).at(0), want);
  const std::vector<table> log = tablesof(e.log);
  row sizes = {"all base populations"}, generations = {"all base populations"};
  for (int count : e.ref.sizeclasses41) sizes.push_back(std::to_string(count));
  for (int count : e.ref.generationclasses42) generations.push_back(std::to_string(count));
  EXPECT_EQ(log.at(3), table{sizes});
  EXPECT_EQ(log.at(4), table{generations});
}

TEST_P(ExampleReports, EquivalentNumbers) {
  const example e = load(GetParam());
  const std::vector<table> report = tablesof(e.equiv);
  ASSERT_EQ(report.size(), e.ref.equivalent.size());
  table classes;
  for (std::size_t an = 0; an < e.ref.equivalent.size(); ++an) {
    table want;
    for (std::size_t p = 0; p < e.labels.size(); ++p) want.push_back({e.labels[p], twodecimals(e.ref.equivalent[an][p])});
    EXPECT_EQ(report[an], want) << "analysis " << an;
    const std::size_t nefftr = e.ref.efftrlabels.size();
    row r = {an == 0 ? "Genotyped" : cut(e.ref.efftrlabels[(an - 1) % nefftr], 25)};
    for (int count : e.ref.equivalentclasses[an]) r.push_back(std::to_string(count));
    classes.push_back(r);
  }
  EXPECT_EQ(tablesof(e.log).at(5), classes);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleReports, testing::Values("default", "yostra"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
