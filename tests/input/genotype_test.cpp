// The genotype file in its four forms, the choice of form, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "input/input.h"
#include "input/pedsetup.h"
#include "support/namedpipe.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::readfile;
using tvxtest::int32le;
using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;

std::string stream(std::initializer_list<std::int32_t> values) {
  std::string out;
  for (std::int32_t v : values) out += int32le(v);
  return out;
}

// The same list as the text fixtures: a count of 6, a number not used, then 11, 13, 1001,
// 5000 (no pedigree record), 13 again and -4 (out of range), and values after the count.
const std::string streamfixture = stream({6, 0, 11, 13, 1001, 5000, 13, -4, 12, 14});

// Reads the pedigree fixture, then the genotype file named name in dir, in the PLINK form or
// in the form its name gives; gives the original IDs marked as genotyped.
std::vector<std::int32_t> genotypedids(const std::string& dir, const std::string& name, bool plinkform) {
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false);
  workteam solo;
  readgenofile(dir + "/" + name, plinkform, ped.idtocode, ped.individuals, solo);
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 1; i <= ped.individuals.n; ++i)
    if (ped.individuals.genotyped[i] != 0) ids.push_back(ped.individuals.orig[i]);
  return ids;
}

TEST(Genotypes, FourFormsMarkTheSameIndividuals) {
  const std::vector<std::int32_t> expected = {11, 13, 1001};
  std::string dir = scratchdir("geno");
  for (const char* name : {"geno.txt", "geno_tri.txt", "geno.fam"})
    std::filesystem::copy_file(fixture(std::string("input/") + name), dir + "/" + name);
  writefile(dir + "/geno.stream", streamfixture);

  EXPECT_EQ(genotypedids(dir, "geno.txt", false), expected) << "plain text";
  EXPECT_EQ(genotypedids(dir, "geno_tri.txt", false), expected) << "counted text";
  EXPECT_EQ(genotypedids(dir, "geno.stream", false), expected) << "counted stream";
  EXPECT_EQ(genotypedids(dir, "geno.BED", true), expected) << "PLINK family file";
}

// A CR alone ends a line in every text form, as LF and CR LF do; LF, CR LF and CR may be
// mixed in one file.
TEST(Genotypes, CarriageReturnLineEndsInEveryTextForm) {
  const std::string dir = scratchdir("genocr");
  for (const char* name : {"geno.txt", "geno_tri.txt", "geno.fam"}) {
    std::string cr = readfile(fixture(std::string("input/") + name));
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    writefile(dir + "/" + name, cr);
  }
  writefile(dir + "/mixed_tri.txt", "6 0 9 9\r11 13\r\n1001 5000 13\n-4 999 999\r");
  const std::vector<std::int32_t> expected = {11, 13, 1001};
  EXPECT_EQ(genotypedids(dir, "geno.txt", false), expected) << "plain text";
  EXPECT_EQ(genotypedids(dir, "geno_tri.txt", false), expected) << "counted text";
  EXPECT_EQ(genotypedids(dir, "mixed_tri.txt", false), expected) << "counted text, mixed line ends";
  EXPECT_EQ(genotypedids(dir, "geno.BED", true), expected) << "PLINK family file";
}

// The file is read front to back once, so every form can come from a pipe.
TEST(Genotypes, EveryFormReadsFromANamedPipe) {
  struct testcase {
    std::string given, piped, content;
    bool plinkform;
  };
  const testcase cases[] = {
      {"geno.txt", "geno.txt", readfile(fixture("input/geno.txt")), false},
      {"geno_tri.txt", "geno_tri.txt", readfile(fixture("input/geno_tri.txt")), false},
      {"geno.stream", "geno.stream", streamfixture, false},
      {"geno.BED", "geno.fam", readfile(fixture("input/geno.fam")), true},
  };
  std::string dir = scratchdir("genopipes");
  for (const auto& c : cases) {
    tvxtest::pipewriter writer = tvxtest::startpipewriter(dir + "/" + c.piped, c.content);
    EXPECT_EQ(genotypedids(dir, c.given, c.plinkform), (std::vector<std::int32_t>{11, 13, 1001})) << c.given;
    EXPECT_TRUE(tvxtest::endpipewriter(writer)) << c.given;
  }
}

TEST(Genotypes, FormFollowsKeywordsThenName) {
  std::string dir = scratchdir("genoforms");
  const std::string tri = readfile(fixture("input/geno_tri.txt"));
  const std::string plain = readfile(fixture("input/geno.txt"));
  std::filesystem::create_directories(dir + "/streams");
  struct testcase {
    std::string name, content;
    bool plinkform;
  };
  const testcase cases[] = {
      {"Data_TRI.txt", tri, false},        // the tests are made on the lower-cased name
      {"geno_tri.stream", tri, false},     // "_tri" before "stream"
      {"streams/geno.txt", streamfixture, false},  // directory part included
      {"geno.bed.txt", plain, false},      // outside the PLINK form no ".bed" rule
      {"geno_tri.fam", plain, true},       // the PLINK form before the name
      {"g", plain, true},                  // too short for ".bed": opened as it is
      {"long.txt", "0000000000000000000000000000011\n13\n1001\n", false},  // read whole, not cut
  };
  for (const auto& c : cases) {
    writefile(dir + "/" + c.name, c.content);
    EXPECT_EQ(genotypedids(dir, c.name, c.plinkform), (std::vector<std::int32_t>{11, 13, 1001})) << c.name;
  }
}

TEST(Genotypes, EmptyFilesAndZeroCountsMarkNobody) {
  std::string dir = scratchdir("genoempty");
  writefile(dir + "/empty.txt", "");
  writefile(dir + "/zero_tri.txt", "0 5\n11 13\n");
  writefile(dir + "/negative.stream", stream({-3, 0, 11}));
  for (const char* name : {"empty.txt", "zero_tri.txt", "negative.stream"})
    EXPECT_TRUE(genotypedids(dir, name, false).empty()) << name;
}

TEST(Genotypes, UnreadableAndShortFilesAreInputOutputFailures) {
  struct testcase {
    std::string name, content, err;
  };
  const testcase cases[] = {
      {"head.txt", "ID\n11\n", "cannot read genotype file 'head.txt': record 1 holds the unreadable value 'ID'"},
      {"late.txt", "11\n13\n1001.0\n", "cannot read genotype file 'late.txt': record 3 holds the unreadable value '1001.0'"},
      {"slash.txt", "11\n13/1001\n", "cannot read genotype file 'slash.txt': record 2 holds the unreadable value '13/1001'"},
      {"control.txt", "11\n\x1b]0;x\x07\n",
       "cannot read genotype file 'control.txt': record 2 holds the unreadable value '\\x1b]0;x\\x07'"},
      {"long.txt", "11\n" + std::string(100000, '7') + "x\n",
       "cannot read genotype file 'long.txt': record 2 holds the unreadable value '" + std::string(40, '7') +
           "... (100001 characters)'"},
      {"longid_tri.txt", "2 0\n11 " + std::string(50, '1') + "\n",
       "cannot read genotype file 'longid_tri.txt': record 2 holds the unreadable value '" + std::string(40, '1') +
           "... (50 characters)'"},
      {"lying_tri.txt", "5 0\n11 13\n1001\n", "cannot read genotype file 'lying_tri.txt': it ends after 3 of its 5 IDs"},
      {"badcount_tri.txt", "n 0\n11\n", "cannot read genotype file 'badcount_tri.txt': record 1 holds the unreadable value 'n'"},
      {"badid_tri.txt", "2 0\n11 x13\n", "cannot read genotype file 'badid_tri.txt': record 2 holds the unreadable value 'x13'"},
      {"slashid_tri.txt", "2 0\n11 13/\n", "cannot read genotype file 'slashid_tri.txt': record 2 holds the unreadable value '13/'"},
      {"slashcount_tri.txt", "2/1 0\n11 13\n",
       "cannot read genotype file 'slashcount_tri.txt': record 1 holds the unreadable value '2/1'"},
      {"nocount_tri.txt", "4\n", "cannot read genotype file 'nocount_tri.txt': it ends before its count of IDs"},
      {"short.stream", stream({4, 0, 11, 13}) + "\x01\x02", "cannot read genotype file 'short.stream': it ends after 2 of its 4 IDs"},
      {"lying.stream", stream({2000000000, 0, 11}), "cannot read genotype file 'lying.stream': it ends after 1 of its 2000000000 IDs"},
      {"header.stream", std::string("\x05\x00\x00", 3), "cannot read genotype file 'header.stream': it ends before its count of IDs"},
      {"absent.txt", "", "cannot open genotype file 'absent.txt': No such file or directory"},
  };
  std::string dir = scratchdir("genofail");
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false);
  for (const auto& c : cases) {
    if (c.name != "absent.txt") writefile(dir + "/" + c.name, c.content);
    auto r = runinprocess([&] { workteam solo; readgenofile(c.name, false, ped.idtocode, ped.individuals, solo); }, dir);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.kind, stopkind::iofailure) << c.name;
    EXPECT_EQ(r.err, "Tessivondra: " + c.err + "\n") << c.name;
  }
}

TEST(Genotypes, NoFileNameIsAnInputOutputFailure) {
  for (const std::string& field : {std::string(200, '\0'), std::string(200, ' '), std::string()}) {
    for (bool plinkform : {false, true}) {
      auto r = runinprocess([&] {
        typeidmap none;
        typeindividuals individuals;
        workteam solo;
        readgenofile(field, plinkform, none, individuals, solo);
      });
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "Tessivondra: no genotype file name given\n");
    }
  }
}

// Only "_tri" makes the counted text form: names with "_tr" or "tri" alone are plain text
// files. Read with a count, the plain fixture would fail on its first line.
TEST(Genotypes, NamesNearTheCountedFormAreReadAsPlainText) {
  std::string dir = scratchdir("genonearforms");
  const std::string plain = readfile(fixture("input/geno.txt"));
  for (const char* name : {"geno_tr.txt", "herd_trait.txt", "genotri.txt", "geno_t_ri.txt", "GENO_TR.TXT"}) {
    writefile(dir + "/" + name, plain);
    EXPECT_EQ(genotypedids(dir, name, false), (std::vector<std::int32_t>{11, 13, 1001})) << name;
  }
}

}  // namespace
}  // namespace tvx
