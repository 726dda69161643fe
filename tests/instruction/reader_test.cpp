// Reading the instruction file as a user meets it: progress lines, the input-error report
// of the word splitter and of an over-long line, the record later steps read, and the word
// listing.
#include <gtest/gtest.h>

#include "platform/infiles.h"
#include "platform/textfmt.h"
#include "instruction/instruction.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::isabortline;
using tvxtest::lines;
using tvxtest::loadtext;
using tvxtest::runinprocess;
using tvxtest::runprogram;
using tvxtest::scratchdir;
using tvxtest::writefile;

const std::vector<std::string>& progress = tvxtest::wordstepsprogress;

TEST(Reader, UnknownQualifierStopsTheProgramAfterTheStoringStep) {
  std::string dir = scratchdir("reader");
  writefile(dir + "/run.inp", "model\nx !foo\nend\n");
  auto r = runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = {"", " * Reading Quorvel instruction file ...", " " + std::string(38, '*')};
  expected.insert(expected.end(), progress.begin(), progress.end());
  for (const char* line : {"", " INPUT ERROR on Line number:       2", " StoreArguments: Unknown qualifier option !",
                           " Given: foo"})
    expected.push_back(line);
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.end() - 2), expected);
  EXPECT_TRUE(isabortline(out[out.size() - 2])) << out[out.size() - 2];
  EXPECT_EQ(out.back(), "");
}

TEST(Reader, OverLongLogicalLineIsRefusedWhileTheLinesAreCounted) {
  std::string dir = scratchdir("reader");
  writefile(dir + "/run.inp", "model\n" + std::string(400, 'a') + " &\n" + std::string(400, 'b') + "\nend\n");
  auto r = runinprocess([] { loadinstructionwords("run.inp"); }, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.kind, stopkind::inputerror);
  auto out = lines(r.out);
  ASSERT_GT(out.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 3),
            std::vector<std::string>(progress.begin(), progress.begin() + 3));
  EXPECT_EQ(out[4], " INPUT ERROR on Line number:       2");
  EXPECT_EQ(out[5], " Logical line too long: at most 500 characters are allowed");
}

TEST(Reader, WordListing) {
  const instructionreader loaded = loadtext("MODEL\nY ~ Herd\n");
  auto r = runinprocess([&] { writewordlisting(loaded.words, loaded.store); });
  EXPECT_EQ(r.status, 0);
  // Both free-format lines carry the record's own blank before their texts' leading blanks.
  const std::string header = "     Argument  Type    Value    From     To     Content\n";
  EXPECT_EQ(r.out,
            "  Argument type, value and content of arguments by line of the instruction file\n"
            "\n"
            " Line 1; new section MODEL" + std::string(95, ' ') + "\n" + header +
            "         1       1       7       1       5    MODEL\n"
            "\n"
            " Line 2\n" + header +
            "         1       9       0       1       1    Y\n"
            "         2       2       6       3       3    ~\n"
            "         3       9       0       5       8    Herd\n");
}

// Reads text as the instruction file run.inp of a new directory, as the run does, and gives
// the record (its progress lines go to the captured output).
instructions readrecord(const std::string& text) {
  const std::string dir = scratchdir("record");
  writefile(dir + "/run.inp", text);
  instructions instr;
  auto r = runinprocess([&] { instr = readinstructions(fixtext("run.inp", 100)); }, dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lines(r.out).size(), progress.size() + 2);
  return instr;
}

TEST(Reader, RecordLaterStepsRead) {
  const instructions instr = readrecord(
      "DATAFILE data.txt !missing -99\nanimal I\nbw T\nPEDFILE Ped.txt\nID I\nsire I\n"
      "ERMFILE geno.txt\nSNPFILE\nanimal I\nsnp1 chip.txt\nMODEL\nbw ~ g(animal)\nEND yostra construct\n");
  EXPECT_EQ(instr.file, fixtext("run.inp", 100));
  EXPECT_EQ(instr.pedigreefile, fixtext("Ped.txt", 200));
  EXPECT_EQ(instr.datafile, fixtext("data.txt", 200));
  EXPECT_EQ(instr.genotypefile, fixtext("geno.txt", 200));
  EXPECT_TRUE(instr.yostra);
  EXPECT_EQ(instr.plinkgenotypes, plinkqualifier::construct);
  EXPECT_EQ(instr.firstpedigreefield, "ID");
  std::vector<std::int32_t> used;
  for (std::int32_t c = 1; c <= ncodes; ++c)
    if (instr.keywordsused[c]) used.push_back(c);
  EXPECT_EQ(used, (std::vector<std::int32_t>{kw_missing, kw_g, kw_construct, kw_yostra}));
  // The MODEL words that name fields are typed: bw a real field, animal an integer field.
  EXPECT_EQ(wordat(instr.words, 1, 12).kind, wordkind::realfield);
  EXPECT_EQ(wordat(instr.words, 5, 12).kind, wordkind::intfield);
  EXPECT_EQ(instr.sections.line[kw_model], 11);
}

TEST(Reader, RecordOfAFileWithoutThoseSections) {
  // "yssnp" takes the genotype file from label SNP1, here missing: no name. Nothing is PLINK
  // without "construct" or "yssnp"; the default run mode is not yostra.
  for (const char* text : {"MODEL\nEND\n", "MODEL\nEND !yssnp\n"}) {
    SCOPED_TRACE(text);
    const instructions instr = readrecord(text);
    EXPECT_TRUE(holdsnoname(instr.pedigreefile));
    EXPECT_TRUE(holdsnoname(instr.datafile));
    EXPECT_TRUE(holdsnoname(instr.genotypefile));
    EXPECT_FALSE(instr.yostra);
    EXPECT_EQ(instr.plinkgenotypes, instr.keywordsused[kw_yssnp] ? plinkqualifier::yssnp : plinkqualifier::none);
    EXPECT_EQ(instr.firstpedigreefield, "");
    EXPECT_EQ(instr.names.traits.n, 0);
  }
}

}  // namespace
}  // namespace tvx
