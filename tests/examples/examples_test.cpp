// The whole program on the bundled examples (examples/<case>/): it runs on a copy of the
// inputs in a scratch folder, and its standard output and every file it writes must equal,
// byte for byte, the files kept in tests/fixtures/examples/<case>/ (stdout.txt and one file
// per output). Those files are the program's own output: `make regen-examples` writes them
// by running the program, so this test holds the program to what it wrote then and would not
// see a fault it already had. Their report tables and counts are checked on their own against
// a reference computation from the inputs (examplereports_test.cpp). They change only through
// `make regen-examples`, never through a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::readfile;

// Names of the regular files directly in dir.
std::set<std::string> filesin(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  return names;
}

// Empty when the texts are equal, otherwise where they first part: line number and both lines.
std::string firstdifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  auto g = tvxtest::lines(got), w = tvxtest::lines(want);
  std::size_t n = 0;
  while (n < g.size() && n < w.size() && g[n] == w[n]) ++n;
  auto at = [n](const std::vector<std::string>& v) { return n < v.size() ? "'" + v[n] + "'" : std::string("<end>"); };
  return "first difference at line " + std::to_string(n + 1) + ":\n  got  " + at(g) + "\n  want " + at(w) +
         (n >= g.size() && n >= w.size() ? "\n  (the texts differ only in their last line end)" : "");
}

// Runs the program on a copy of example name's inputs, after prepare has had its way with
// the copy, and checks the screen and every output against the kept files.
void expectexampleoutputs(const std::string& name, const std::function<void(const std::string&)>& prepare) {
  const std::string inputs = std::string(TVX_EXAMPLES) + "/" + name;
  const std::string expected = tvxtest::fixture("examples/" + name);
  ASSERT_TRUE(fs::exists(inputs + "/example.inp")) << inputs;

  // The committed expectation holds the screen and all five outputs of a normal run.
  std::set<std::string> wanted = filesin(expected);
  for (const char* f : {"stdout.txt", "Tessivondra.log", "TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log",
                        "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"})
    EXPECT_TRUE(wanted.count(f)) << "tests/fixtures/examples/" << name << " lacks " << f;
  wanted.erase("stdout.txt");

  const std::string dir = tvxtest::scratchdir("example-" + name);
  std::set<std::string> given = filesin(inputs);
  for (const std::string& f : given) fs::copy_file(inputs + "/" + f, dir + "/" + f);
  prepare(dir);
  std::map<std::string, std::string> inputtexts;
  for (const std::string& f : given) inputtexts[f] = readfile(dir + "/" + f);

  auto r = tvxtest::runprogram({"example.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(firstdifference(r.out, readfile(expected + "/stdout.txt")), "") << "standard output";

  std::set<std::string> written;
  for (const std::string& f : filesin(dir))
    if (!given.count(f)) written.insert(f);
  EXPECT_EQ(written, wanted);
  for (const std::string& f : wanted)
    EXPECT_EQ(firstdifference(readfile(dir + "/" + f), readfile(expected + "/" + f)), "") << f;
  // The inputs are read, never changed.
  for (const std::string& f : given) EXPECT_EQ(readfile(dir + "/" + f), inputtexts[f]) << f;
}

class BundledExample : public testing::TestWithParam<const char*> {};

TEST_P(BundledExample, EveryOutputAsExpected) {
  expectexampleoutputs(GetParam(), [](const std::string&) {});
}

// A UTF-8 byte-order mark, as some editors write it, on each of the four text inputs.
TEST_P(BundledExample, ByteOrderMarksOnTheTextInputsChangeNothing) {
  expectexampleoutputs(GetParam(), [](const std::string& dir) {
    for (const char* f : {"example.inp", "example_ped.txt", "example_geno.txt", "example_data.txt"})
      tvxtest::writefile(dir + "/" + f, "\xEF\xBB\xBF" + readfile(dir + "/" + f));
  });
}

// Lines ended by a carriage return alone, as some spreadsheet exports write them, in the
// pedigree, genotype and data files.
TEST_P(BundledExample, CarriageReturnLineEndsChangeNothing) {
  expectexampleoutputs(GetParam(), [](const std::string& dir) {
    for (const char* f : {"example_ped.txt", "example_geno.txt", "example_data.txt"}) {
      std::string text = readfile(dir + "/" + f);
      std::replace(text.begin(), text.end(), '\n', '\r');
      tvxtest::writefile(dir + "/" + f, text);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample, testing::Values("default", "yostra"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
