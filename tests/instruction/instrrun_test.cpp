// Reading the instruction file as the program does it: the progress lines, the list of
// qualifiers used, the run mode, and the warning file, seen from the running program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "instruction/instrtest.h"
#include "support/run.h"

namespace {

using tvxtest::fileexists;
using tvxtest::inputerror;
using tvxtest::lines;
using tvxtest::maskabort;
using tvxtest::readfile;
using tvxtest::runprogram;
using tvxtest::scratchdir;
using tvxtest::writefile;

// The rule under each progress heading: one blank and 38 asterisks. headings() finds headings by
// the line that follows them.
const std::string stars = " " + std::string(38, '*');

// The reader's progress block and lines of a run that reads its instruction file to the end.
std::vector<std::string> readerprogress() {
  // Each heading block starts with an empty line, then the heading, then the rule.
  std::vector<std::string> out = {"", " * Reading Quorvel instruction file ...", stars};
  out.insert(out.end(), tvxtest::wordstepsprogress.begin(), tvxtest::wordstepsprogress.end());
  // The last two lines are printed by the section pass and then the MODEL pass. A stop in the
  // MODEL section cuts the output before the second one.
  out.push_back("  Interpreting sections and qualifiers; storing field names of input files ...");
  out.push_back("  Storing field names in MODEL section ...");
  return out;
}

// Built once, so every test compares against the same prefix of standard output.
const std::vector<std::string> readerlines = readerprogress();

// A small complete case in a new directory: the instruction file run.inp (with sections
// before its MODEL section and extra, a word or qualifier, on its END line) and the files it
// names.
std::string smallcase(const std::string& name, const std::string& extra, const std::string& pedigree,
                      const std::string& sections = "ERMFILE geno.txt\n") {
  // Each call gets a fresh scratch directory, so the files of one case never meet those of
  // another.
  std::string dir = scratchdir(name);
  // Fields animal, herd and bw, then the pedigree fields, then the caller's sections, and a MODEL
  // line that uses herd as a fixed term and g(animal). The extra text goes on the END line.
  writefile(dir + "/run.inp",
            "DATAFILE data.txt !missing -99\n"
            "animal I\n"
            "herd I\n"
            "bw T\n"
            "PEDFILE ped.txt\n"
            "animal I\n"
            "sire I\n"
            "dam I\n" +
            sections +
            "MODEL\n"
            "bw ~ herd g(animal)\n"
            "END " + extra + "\n");
  writefile(dir + "/ped.txt", pedigree);
  writefile(dir + "/geno.txt", "3\n");
  // The second record's bw is -99, the value that !missing on the DATAFILE line names.
  writefile(dir + "/data.txt", "3 1 250.5\n2 1 -99\n");
  return dir;
}

// Three pedigree records in which animal 3 has parents 1 and 2.
const std::string defaultpedigree = "1 -1 -1\n2 -1 -2\n3 1 2\n";

std::vector<std::string> headings(const std::vector<std::string>& out) {
  std::vector<std::string> result;
  // A heading is a line with an empty line before it and the rule after it. k runs from 1 while k
  // + 1 < size, so both neighbours always exist.
  for (std::size_t k = 1; k + 1 < out.size(); ++k)
    if (out[k + 1] == stars && out[k - 1].empty()) result.push_back(out[k]);
  return result;
}

TEST(InstructionRun, SmallCompleteFileListsItsQualifiersAndGoesOnToThePedigree) {
  std::string dir = smallcase("complete", "", defaultpedigree);
  writefile(dir + "/fort.9", "older warnings\n");
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = readerlines;
  // Each qualifier line shows the keyword code, then the keyword padded to 30 characters. Here
  // that is "missing" plus 23 blanks for code 32, and "g" plus 29 blanks for code 44.
  expected.push_back("  Main: qualifier used:           32missing" + std::string(23, ' '));
  expected.push_back("  Main: qualifier used:           44g" + std::string(29, ' '));
  expected.push_back("");
  expected.push_back(" * Reading pedigree file ...");
  auto out = lines(r.out);
  ASSERT_GE(out.size(), expected.size());
  // Only the opening of the output is compared, up to the pedigree heading; later steps print
  // more.
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + expected.size()), expected);
  // A run without warnings leaves an older warning file alone.
  EXPECT_EQ(readfile(dir + "/fort.9"), "older warnings\n");

  auto h = headings(out);
  // A run without yostra shows 12 headings and no block for the labels of base populations.
  EXPECT_EQ(h.size(), 12u);
  EXPECT_EQ(std::count(h.begin(), h.end(), " * Reading original labels of base populations ..."), 0);
}

TEST(InstructionRun, YostraModeAddsTheLabelsBlockAfterTheDataFile) {
  // yostra goes on the END line. The pedigree's first two records have parents 4 and 5, which have
  // no records of their own.
  std::string dir = smallcase("yostra", "yostra", "1 4 4\n2 4 5\n3 1 2\n");
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  auto out = lines(r.out);
  // Code 161 takes one column more than 32 or 44, so the keyword here is padded with 24 blanks to
  // reach 30 characters.
  EXPECT_NE(std::find(out.begin(), out.end(), "  Main: qualifier used:          161yostra" + std::string(24, ' ')),
            out.end());
  auto h = headings(out);
  // yostra adds one heading, the fifth, right after the data-file heading.
  ASSERT_EQ(h.size(), 13u);
  EXPECT_EQ(h[3], " * Reading data file ...");
  EXPECT_EQ(h[4], " * Reading original labels of base populations ...");
  // A run without warnings creates no warning file.
  EXPECT_FALSE(fileexists(dir + "/fort.9"));
}

TEST(InstructionRun, GenotypeFileOfLabelSnp1WithYssnp) {
  struct genocase {
    const char* extra;
    const char* sections;
    const char* err;
  };
  // In each case the genotype step stops the run. First, !yssnp on END reads SNP1's chip1.txt,
  // which does not exist. Second, without yssnp the missing ERMFILE erm.txt is read as plain text.
  // Third, no genotype file name is left to read.
  for (const genocase& c : std::vector<genocase>{
           {"yssnp", "ERMFILE geno.txt\nSNPFILE\nanimal I\nSNP1 chip1.txt\n",
            "Tessivondra: cannot open genotype file 'chip1.txt' (read as the PLINK family form: !yssnp is used): No "
            "such file or directory\n"},
           {"", "ERMFILE erm.txt\nSNPFILE\nanimal I\nSNP1 chip1.txt\n",
            "Tessivondra: cannot open genotype file 'erm.txt' (read as the plain text form: its name holds neither "
            "'_tri' nor 'stream'): No such file or directory\n"},
           {"!yssnp", "ERMFILE geno.txt\n", "Tessivondra: no genotype file name given\n"},
       }) {
    std::string dir = smallcase("yssnp", c.extra, defaultpedigree, c.sections);
    auto r = runprogram({"run.inp"}, dir);
    // These stops exit with status 2 and a message on standard error, unlike the input-error
    // stop's status 1.
    EXPECT_EQ(r.status, 2) << c.sections;
    EXPECT_EQ(r.err, c.err) << c.sections;
    auto h = headings(lines(r.out));
    ASSERT_FALSE(h.empty());
    // The last heading printed is the genotype step's.
    EXPECT_EQ(h.back(), " * Reading genotype file ...");
  }
}

TEST(InstructionRun, FileEndingInAContentLineTakesNoFileNames) {
  std::string dir = smallcase("nonames", "", defaultpedigree);
  // A content line after END makes the run end up with no file names at all. The pedigree step is
  // the first to find that out.
  writefile(dir + "/run.inp", readfile(dir + "/run.inp") + "bw2 R\n");  // after END
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: no pedigree file name given\n");
  // Nothing reported on the way: the qualifier list follows the reader's progress lines.
  auto out = lines(r.out);
  ASSERT_GT(out.size(), readerlines.size());
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + readerlines.size()), readerlines);
  // Only the missing qualifier is listed, right after the progress lines.
  EXPECT_EQ(out[readerlines.size()], "  Main: qualifier used:           32missing" + std::string(23, ' '));
}

TEST(InstructionRun, WarningsReplaceAnOlderWarningFile) {
  std::string dir = scratchdir("warned");
  writefile(dir + "/fort.9", "older warnings\n");
  // AnimalCode has 10 characters. It is read in lower case and cut to 8, so the warning names
  // animalco.
  writefile(dir + "/run.inp", "DATAFILE data.txt\nAnimalCode I\nbw T\nMODEL\nbw ~ AnimalCode\nEND\n");
  auto r = runprogram({"run.inp"}, dir);
  const std::string warning = " WARNING: the name animalcode has more than 8 characters; only animalco is used";
  auto out = lines(r.out);
  ASSERT_GT(out.size(), readerlines.size());
  // readerlines.size() - 1 is where the MODEL pass line stands in readerlines. So the warning is
  // printed right after the section-pass line, before that MODEL line.
  EXPECT_EQ(out[readerlines.size() - 1], warning);  // written while the passes run
  // The warning file holds the new warning alone; the older content is gone.
  EXPECT_EQ(readfile(dir + "/fort.9"), warning + "\n");
}

TEST(InstructionRun, WarningFileThatCannotBeWrittenIsNoNormalEnd) {
  std::string dir = smallcase("warnfull", "", defaultpedigree);
  std::string text = readfile(dir + "/run.inp");
  // A field name of more than 8 characters draws a warning.
  for (std::size_t at = 0; (at = text.find("herd", at)) != std::string::npos; at += 10)
    text.replace(at, 4, "herdnumber");
  writefile(dir + "/run.inp", text);
  // fort.9 links to /dev/full, where every write fails with "No space left on device".
  ASSERT_EQ(::symlink("/dev/full", (dir + "/fort.9").c_str()), 0);
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: cannot write warning file 'fort.9': No space left on device\n");
}

TEST(InstructionRun, StopsComeAfterTheProgressLineOfTheirStep) {
  struct stopcase {
    const char* text;
    std::size_t progress;  // progress lines before the report
    std::vector<std::string> report;
  };
  // "END" alone passes both passes and stops on the missing model, after all the progress lines. A
  // MODEL line without ~ stops during the MODEL pass, before that pass's progress line.
  for (const stopcase& c : std::vector<stopcase>{
           {"END\n", readerlines.size(), inputerror(0, "No model command given", "model", "")},
           {"MODEL\ny mu animal x\nEND\n", readerlines.size() - 1,
            inputerror(0, "Error in MODEL section", "y mu animal x",
                       "!WEIGHT <field name weight> or ~ expected after trait name")},
       }) {
    std::string dir = scratchdir("stopped");
    writefile(dir + "/run.inp", c.text);
    auto r = runprogram({"run.inp"}, dir);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.err, "");
    // The expected output is the first c.progress progress lines followed by the report.
    std::vector<std::string> expected(readerlines.begin(), readerlines.begin() + c.progress);
    expected.insert(expected.end(), c.report.begin(), c.report.end());
    // maskabort turns the date line into "<aborted>", matching what inputerror builds.
    EXPECT_EQ(maskabort(r.out), expected) << c.text;
    // The log file must exist and stay empty after an input-error stop; readfile is given its
    // path.
    EXPECT_EQ(readfile(dir + "/Tessivondra.log"), "");
  }
}

}  // namespace
