// The seven-animal case run whole with one change each to its instruction file or to how it
// is named: long file names are used whole (a file named with the first 200 or 100
// characters of the name stands beside it and must not be read), and a faulty instruction
// file stops with its one input-error report, exit status 1 and no report file.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::fixture;
using tvxtest::inputerror;
using tvxtest::lines;
using tvxtest::maskabort;
using tvxtest::readfile;
using strings = std::vector<std::string>;
using namedtexts = std::vector<std::pair<std::string, std::string>>;

const char* const reportfiles[] = {"TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log",
                                   "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"};

std::string sevenfile(const std::string& name) { return readfile(fixture("e2e/seven/" + name)); }

// Writes text to dir/name, making the directories the name holds.
void place(const std::string& dir, const std::string& name, const std::string& text) {
  const fs::path path = fs::path(dir) / name;
  fs::create_directories(path.parent_path());
  tvxtest::writefile(path.string(), text);
}

// text with every occurrence of each "from" replaced by its "to", in order.
std::string edited(std::string text, const namedtexts& edits) {
  for (const auto& [from, to] : edits)
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  return text;
}

struct variant {
  const char* what;
  namedtexts edits;          // replacements in seven.inp
  namedtexts files;          // further files: name, text
  std::string instrname;     // name of the instruction file
  bool prompted;             // the name is typed at the prompt, not given as argument
  strings report;            // empty: a normal end with the outputs of the seven-animal case
};

TEST(SevenVariants, LongNamesAreUsedWholeAndFaultsStopWithTheirReport) {
  const std::string ped = sevenfile("ped.txt"), data = sevenfile("data.txt"), geno = sevenfile("geno.txt");
  const std::string longped = "inputs/" + std::string(204, 'p');  // 211 characters
  const std::string longdata = std::string(230, 'd'), longgeno = "g/" + std::string(250, 'g');
  const std::string longinp = std::string(150, 'i'), typedinp = "runs/" + std::string(160, 't');
  const std::string keyword = "Trait name in MODEL section is a keyword or a number";
  const std::string rename = "Rename the trait in the DATAFILE and MODEL sections";
  const std::string snpformat = "Format of label in SNPFILE or SNPPARFILE sections is incorrect";
  const std::string snpexample = "Format is SNP<sequential number>, for example snp01";
  const std::vector<variant> cases = {
      {"a PEDFILE name of 211 characters",
       {{"PEDFILE ped.txt", "PEDFILE " + longped}},
       {{longped, ped}, {longped.substr(0, 200), "1 -1 -1\n"}},
       "seven.inp", false, {}},
      {"DATAFILE and ERMFILE names over 200 characters",
       {{"DATAFILE data.txt", "DATAFILE " + longdata}, {"ERMFILE geno.txt", "ERMFILE " + longgeno}},
       {{longdata, data}, {longdata.substr(0, 200), ""}, {longgeno, geno}, {longgeno.substr(0, 200), ""}},
       "seven.inp", false, {}},
      {"an instruction file argument of 150 characters", {}, {{longinp.substr(0, 100), "MODEL\nEND\n"}},
       longinp, false, {}},
      {"an instruction file name of 165 characters typed at the prompt", {},
       {{typedinp.substr(0, 100), "MODEL\nEND\n"}}, typedinp, true, {}},
      {"a trait named like a keyword", {{"bw", "dyd"}}, {}, "seven.inp", false,
       inputerror(13, keyword, rename, "dyd ~ g(animal)")},
      {"a trait named with a number", {{"bw", "305"}}, {}, "seven.inp", false,
       inputerror(13, keyword, rename, "305 ~ g(animal)")},
      {"a keyword field name twice", {{"animal I\nbw T", "Alpha I\nbw T\nAlpha I"}}, {}, "seven.inp", false,
       inputerror(5, "Same name used more than once", "Alpha", "alpha I")},
      {"a keyword field name with two types", {{"animal I\nbw T", "Alpha I\nbw T\nAlpha R"}}, {}, "seven.inp",
       false, inputerror(5, "Name occurs with multiple types A, I or R", "Alpha", "")},
      {"the label snp/", {{"END", "SNPFILE\nanimal I\nsnp/ chip.txt\nEND"}}, {}, "seven.inp", false,
       inputerror(17, snpformat, snpexample, "snp/")},
      {"the label snp/5", {{"END", "SNPFILE\nanimal I\nsnp/5 chip.txt\nEND"}}, {}, "seven.inp", false,
       inputerror(17, snpformat, snpexample, "snp/5")},
      {"the label reg/", {{"END", "REGFILE\nanimal I\nreg/ cov.txt\nEND"}}, {}, "seven.inp", false,
       inputerror(17, "Format of label in REGFILE or REGPARFILE sections is incorrect",
                  "Format is REG<sequential number>, for example REG01", "reg/")},
  };
  const std::string prompt =
      " Please note: Input file can be specified at the command line: Tessivondra.exe\n"
      " file.inp\n\n Enter name of input file:\n\n";
  const std::string interpreting = "  Interpreting sections and qualifiers; storing field names of input files ...";

  for (const variant& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tvxtest::scratchdir("variant");
    for (const char* input : {"ped.txt", "data.txt", "geno.txt"}) place(dir, input, sevenfile(input));
    place(dir, c.instrname, edited(sevenfile("seven.inp"), c.edits));
    for (const auto& [name, text] : c.files) place(dir, name, text);
    auto r = c.prompted ? tvxtest::runprogram({}, dir, c.instrname + "\n") : tvxtest::runprogram({c.instrname}, dir);
    EXPECT_EQ(r.err, "");

    if (c.report.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, (c.prompted ? prompt : "") + readfile(fixture("e2e/seven/expected/stdout.txt")));
      EXPECT_EQ(readfile(dir + "/Tessivondra.log"), readfile(fixture("e2e/seven/expected/Tessivondra.log")));
      for (const char* output : reportfiles)
        EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output)))
            << output;
      continue;
    }
    // Stopped while the sections are interpreted: the report is all that follows that
    // progress line, and no report file is written.
    EXPECT_EQ(r.status, 1);
    const strings out = maskabort(r.out);
    strings after;
    for (std::size_t k = 0; k < out.size(); ++k)
      if (out[k] == interpreting) after.assign(out.begin() + static_cast<std::ptrdiff_t>(k) + 1, out.end());
    EXPECT_EQ(after, c.report) << r.out;
    EXPECT_EQ(readfile(dir + "/Tessivondra.log"), "");
    for (const char* output : reportfiles) EXPECT_FALSE(fs::exists(dir + "/" + output)) << output;
    EXPECT_FALSE(fs::exists(dir + "/fort.9"));
  }
}

}  // namespace
