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

constexpr plinkqualifier noplink = plinkqualifier::none;
constexpr plinkqualifier construct = plinkqualifier::construct;

// How the messages name each form and why it was chosen.
const std::string asplain = " (read as the plain text form: its name holds neither '_tri' nor 'stream')";
const std::string astri = " (read as the counted text form: its name holds '_tri')";
const std::string asstream = " (read as the counted binary form: its name holds 'stream')";
const std::string asconstruct = " (read as the PLINK family form: !construct is used)";
const std::string asyssnp = " (read as the PLINK family form: !yssnp is used)";

// What a genotype file gave: the original IDs marked as genotyped, and the IDs passed over.
struct genotyping {
  std::vector<std::int32_t> ids;
  passedover passed;
  std::vector<std::string> warnings;  // of the shapes of its lines
};

// Reads the pedigree fixture, then the genotype file named name in dir, in the PLINK form or
// in the form its name gives.
genotyping readgenotypes(const std::string& dir, const std::string& name, plinkqualifier plink) {
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false);
  workteam solo;
  genotyping got;
  const readnotes notes = readgenofile(dir + "/" + name, plink, ped.idtocode, ped.individuals, solo);
  got.passed = notes.passed;
  got.warnings = shapewarnings(notes.shapes);
  for (std::int32_t i = 1; i <= ped.individuals.n; ++i)
    if (ped.individuals.genotyped[i] != 0) got.ids.push_back(ped.individuals.orig[i]);
  return got;
}

// The original IDs marked as genotyped (readgenotypes).
std::vector<std::int32_t> genotypedids(const std::string& dir, const std::string& name, plinkqualifier plink) {
  return readgenotypes(dir, name, plink).ids;
}

// Every form marks the same individuals and counts, in file order, the IDs it passed over:
// 5000 has no pedigree record and -4 is out of range (the family file lists 5000 only).
TEST(Genotypes, FourFormsMarkTheSameIndividualsAndCountThoseWithoutARecord) {
  std::string dir = scratchdir("geno");
  for (const char* name : {"geno.txt", "geno_tri.txt", "geno.fam"})
    std::filesystem::copy_file(fixture(std::string("input/") + name), dir + "/" + name);
  writefile(dir + "/geno.stream", streamfixture);
  writefile(dir + "/late.txt", "11\n13\n2147483647\n0\n");
  struct testcase {
    std::string name;
    plinkqualifier plink;
    std::string file;  // as the warning names it
    std::int64_t nids, npassed;
    std::int32_t first;
  };
  const testcase cases[] = {
      {"geno.txt", noplink, "genotype file '" + dir + "/geno.txt'" + asplain, 6, 2, 5000},
      {"geno_tri.txt", noplink, "genotype file '" + dir + "/geno_tri.txt'" + astri, 6, 2, 5000},
      {"geno.stream", noplink, "genotype file '" + dir + "/geno.stream'" + asstream, 6, 2, 5000},
      {"geno.BED", construct, "genotype file '" + dir + "/geno.fam'" + asconstruct, 4, 1, 5000},
      {"geno.fam", plinkqualifier::yssnp, "genotype file '" + dir + "/geno.fam'" + asyssnp, 4, 1, 5000},
  };
  for (const auto& c : cases) {
    const genotyping got = readgenotypes(dir, c.name, c.plink);
    EXPECT_EQ(got.ids, (std::vector<std::int32_t>{11, 13, 1001})) << c.name;
    EXPECT_EQ(got.passed.file, c.file);
    EXPECT_EQ(got.passed.nids, c.nids) << c.name;
    EXPECT_EQ(got.passed.npassed, c.npassed) << c.name;
    EXPECT_EQ(got.passed.first, c.first) << c.name;
  }
  // The largest ID and 0 have no record either.
  const passedover late = readgenotypes(dir, "late.txt", noplink).passed;
  EXPECT_EQ(late.npassed, 2);
  EXPECT_EQ(late.first, 2147483647);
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
  EXPECT_EQ(genotypedids(dir, "geno.txt", noplink), expected) << "plain text";
  EXPECT_EQ(genotypedids(dir, "geno_tri.txt", noplink), expected) << "counted text";
  EXPECT_EQ(genotypedids(dir, "mixed_tri.txt", noplink), expected) << "counted text, mixed line ends";
  EXPECT_EQ(genotypedids(dir, "geno.BED", construct), expected) << "PLINK family file";
}

// The file is read front to back once, so every form can come from a pipe.
TEST(Genotypes, EveryFormReadsFromANamedPipe) {
  struct testcase {
    std::string given, piped, content;
    plinkqualifier plink;
  };
  const testcase cases[] = {
      {"geno.txt", "geno.txt", readfile(fixture("input/geno.txt")), noplink},
      {"geno_tri.txt", "geno_tri.txt", readfile(fixture("input/geno_tri.txt")), noplink},
      {"geno.stream", "geno.stream", streamfixture, noplink},
      {"geno.BED", "geno.fam", readfile(fixture("input/geno.fam")), construct},
  };
  std::string dir = scratchdir("genopipes");
  for (const auto& c : cases) {
    tvxtest::pipewriter writer = tvxtest::startpipewriter(dir + "/" + c.piped, c.content);
    EXPECT_EQ(genotypedids(dir, c.given, c.plink), (std::vector<std::int32_t>{11, 13, 1001})) << c.given;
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
    plinkqualifier plink;
  };
  const testcase cases[] = {
      {"Data_TRI.txt", tri, noplink},        // the tests are made on the lower-cased name
      {"geno_tri.stream", tri, noplink},     // "_tri" before "stream"
      {"streams/geno.txt", streamfixture, noplink},  // directory part included
      {"geno.bed.txt", plain, noplink},      // outside the PLINK form no ".bed" rule
      {"geno_tri.fam", plain, construct},    // the PLINK form before the name
      {"g", plain, construct},               // too short for ".bed": opened as it is
      {"long.txt", "0000000000000000000000000000011\n13\n1001\n", noplink},  // read whole, not cut
      // The counts on the first line that holds a value, however separated; the IDs after
      // them may wrap over lines, and what follows them is not read.
      {"commas_tri.txt", "\n  \n3,0\n11,\n13\n1001 5000\n", noplink},
      {"tabs_tri.txt", "3\t0\r\n11\t13\t1001\r\n", noplink},
  };
  for (const auto& c : cases) {
    writefile(dir + "/" + c.name, c.content);
    EXPECT_EQ(genotypedids(dir, c.name, c.plink), (std::vector<std::int32_t>{11, 13, 1001})) << c.name;
  }
}

// A line that holds another number of values than the others is told once per file, with
// the first such line: in the counted text form among its lines of IDs, the last of which
// may hold fewer (the end of a fixed number a line) but not more, and only when values
// follow the count (a list that ends at its count may be wrapped to any width).
TEST(Genotypes, LinesUnlikeTheOthersAreTold) {
  const std::string dir = scratchdir("genoshapes");
  struct testcase {
    std::string name, content;
    plinkqualifier plink;
    std::string readas, warning;  // the form as the warning names it; what follows it
  };
  // 30 IDs wrapped to a width, as fold -s -w 60 wraps them: 12, 11 and 7 a line.
  std::string folded = "30 0\n";
  for (int k = 0; k < 30; ++k) folded += std::to_string(10000 + k) + (k == 11 || k == 22 || k == 29 ? "\n" : " ");
  const testcase cases[] = {
      {"rows_tri.txt", "4 0\n11 13\n1001 12 99\n", noplink, astri,
       "1 of the 2 lines of IDs of genotype file 'DIR/rows_tri.txt'" + astri +
           " holds 3 values, where the others hold 2; the values past the last counted ID are not read; the first "
           "is line 3"},
      {"tail_tri.txt", "5 0\n11 13\n1001 12\n14\n", noplink, astri, ""},
      {"folded_tri.txt", folded, noplink, astri, ""},
      {"merged_tri.txt", "5 0\r11\r\r13 1001\r12\r14\r", noplink, astri, ""},
      {"mergedmore_tri.txt", "5 0\r11\r\r13 1001\r12\r14\r\r15\r", noplink, astri,
       "1 of the 4 lines of IDs of genotype file 'DIR/mergedmore_tri.txt'" + astri +
           " holds 2 values, where the others hold 1; the values past the last counted ID are not read; the first "
           "is line 4"},
      {"spread_tri.txt", "6 0\r\n11\r\n13 1001\r\n12 14 15\r\n", noplink, astri, ""},
      {"spreadmore_tri.txt", "6 0\r\n11\r\n13 1001\r\n12 14 15\r\n16\r\n", noplink, astri,
       "2 of the 3 lines of IDs of genotype file 'DIR/spreadmore_tri.txt'" + astri +
           " hold 2 or 3 values, where the others hold 1; the values past the last counted ID are not read; the "
           "first is line 3, on a line of 2 values"},
      {"chip.fam", "11 11 0 0 1 -9\n13 13 0 0 2 -9 x\n1001 1001 0 0 1 -9\n", construct, asconstruct,
       "1 of the 3 records of genotype file 'DIR/chip.fam'" + asconstruct +
           " stands on a line of 7 values, where the others' lines hold 6 and a record needs 1; the values past a "
           "record's last are not read; the first is record 2 (line 2)"},
      {"list.txt", "11\n13\n1001\n", noplink, asplain, ""},
  };
  for (const auto& c : cases) {
    writefile(dir + "/" + c.name, c.content);
    const genotyping got = readgenotypes(dir, c.name, c.plink);
    std::string expected = c.warning;
    if (const std::size_t at = expected.find("DIR"); at != std::string::npos) expected.replace(at, 3, dir);
    EXPECT_EQ(got.warnings, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{"WARNING: " + expected})
        << c.name;
  }
}

TEST(Genotypes, EmptyFilesAndZeroCountsMarkNobody) {
  std::string dir = scratchdir("genoempty");
  writefile(dir + "/empty.txt", "");
  writefile(dir + "/zero_tri.txt", "0 5\n11 13\n");
  writefile(dir + "/zero.stream", stream({0, -7, 11}));
  for (const char* name : {"empty.txt", "zero_tri.txt", "zero.stream"})
    EXPECT_TRUE(genotypedids(dir, name, noplink).empty()) << name;
}

// Every message names the file, the form it was read in and why, then what is wrong. A
// well-formed integer outside 32 bits is out of range, named with its range.
TEST(Genotypes, UnreadableAndShortFilesAreInputOutputFailures) {
  const std::string idrange = "', out of the range 1 to 2147483647";
  const std::string countrange = "', out of the range 0 to 2147483647";
  const std::string int32range = "', out of the range -2147483648 to 2147483647";
  const std::string onevalue = "'), not the number of IDs and the second number the counted form begins with";
  const std::string headerrow = "; a header row is not read: if line 1 is one, remove it";
  const std::string semicolons =
      "; semicolons do not separate values (blanks, tabs or commas do): see \"A spreadsheet's export\" in the README";
  struct testcase {
    std::string name, content;
    plinkqualifier plink;
    std::string readas, err;  // the form as the message names it; what follows it
  };
  const testcase cases[] = {
      {"head.txt", "ID\n11\n", noplink, asplain, "record 1 (line 1) holds the unreadable value 'ID'" + headerrow},
      {"late.txt", "11\n13\n1001.0\n", noplink, asplain, "record 3 (line 3) holds the unreadable value '1001.0'"},
      {"slash.txt", "11\n13/1001\n", noplink, asplain, "record 2 (line 2) holds the unreadable value '13/1001'"},
      {"control.txt", "11\n\x1b]0;x\x07\n", noplink, asplain,
       "record 2 (line 2) holds the unreadable value '\\x1b]0;x\\x07'" + semicolons},
      {"long.txt", "11\n" + std::string(100000, '7') + "x\n", noplink, asplain,
       "record 2 (line 2) holds the unreadable value '" + std::string(40, '7') + "... (100001 characters)'"},
      {"big.txt", "11\n2147483648\n", noplink, asplain, "record 2 (line 2) holds the ID '2147483648" + idrange},
      {"negative.txt", "11\n13\n-2147483649\n", noplink, asplain, "record 3 (line 3) holds the ID '-2147483649" + idrange},
      {"plus.txt", "+3000000000\n", noplink, asplain, "record 1 (line 1) holds the ID '+3000000000" + idrange},
      {"big.fam", "11 11 0 0 1 -9\n99999999999 1 0 0 1 -9\n", construct, asconstruct,
       "record 2 (line 2) holds the ID '99999999999" + idrange},
      {"head.fam", "FID IID\n", plinkqualifier::yssnp, asyssnp,
       "record 1 (line 1) holds the unreadable value 'FID'" + headerrow},
      {"longid_tri.txt", "2 0\n11 " + std::string(50, '1') + "\n", noplink, astri,
       "record 2 (line 2) holds the ID '" + std::string(40, '1') + "... (50 characters)" + idrange},
      {"lying_tri.txt", "5 0\n11 13\n1001\n", noplink, astri, "it ends after 3 of its 5 IDs"},
      {"badcount_tri.txt", "n 0\n11\n", noplink, astri, "record 1 (line 1) holds the unreadable value 'n'" + headerrow},
      {"bigcount_tri.txt", "3000000000 0\n11\n", noplink, astri,
       "record 1 (line 1) holds the number of IDs '3000000000" + countrange},
      {"bigsecond_tri.txt", "3 -2147483649\n11\n", noplink, astri,
       "record 1 (line 1) holds the second number '-2147483649" + int32range},
      // A count below zero is out of range; the second number may be any.
      {"negative_tri.txt", "-5 0\n11\n", noplink, astri, "record 1 (line 1) holds the number of IDs '-5" + countrange},
      {"negative.stream", stream({-3, 0, 11}), noplink, asstream,
       "it begins with the number of IDs -3, out of the range 0 to 2147483647"},
      // IDs on the line of the count are not read: the message says where the IDs begin.
      {"oneline_tri.txt", "3 0 11 12 13\n", noplink, astri,
       "it ends after 0 of its 3 IDs; the IDs begin on the line after the two numbers, and the 3 values after "
       "them on the first line are not read"},
      {"twolines_tri.txt", "3 0 11\n12 13\n", noplink, astri,
       "it ends after 2 of its 3 IDs; the IDs begin on the line after the two numbers, and the 1 value after "
       "them on the first line is not read"},
      // The lines of the IDs are counted, blank ones and CR line ends included.
      {"thirdline_tri.txt", "4 0\r\n11\r\n\r13 x\r\n", noplink, astri, "record 2 (line 4) holds the unreadable value 'x'"},
      {"badid_tri.txt", "2 0\n11 x13\n", noplink, astri, "record 2 (line 2) holds the unreadable value 'x13'"},
      {"bigid_tri.txt", "2 0\n11 4294967307\n", noplink, astri, "record 2 (line 2) holds the ID '4294967307" + idrange},
      {"slashid_tri.txt", "2 0\n11 13/\n", noplink, astri, "record 2 (line 2) holds the unreadable value '13/'"},
      {"slashcount_tri.txt", "2/1 0\n11 13\n", noplink, astri, "record 1 (line 1) holds the unreadable value '2/1'"},
      // A plain list named like a counted file: its first line holds one value, whatever it is.
      {"geno_list_tri.txt", "150\n11\n13\n1001\n", noplink, astri, "its first line holds one value ('150" + onevalue},
      {"small_list_tri.txt", "\r\n 2 \r\n11\r\n13\r\n", noplink, astri,
       "its first line holds one value ('2" + onevalue},
      {"comma_tri.txt", "3,\n0\n11 13 1001\n", noplink, astri, "its first line holds one value ('3" + onevalue},
      {"nocount_tri.txt", "4\n", noplink, astri, "its first line holds one value ('4" + onevalue},
      // The look along the line reads on to the end of the file, past the value it quotes.
      {"blankend_tri.txt", "63 ", noplink, astri, "its first line holds one value ('63" + onevalue},
      {"empty_tri.txt", "\n\n", noplink, astri, "it ends before its count of IDs"},
      {"short.stream", stream({4, 0, 11, 13}) + "\x01\x02", noplink, asstream, "it ends after 2 of its 4 IDs"},
      {"lying.stream", stream({2000000000, 0, 11}), noplink, asstream, "it ends after 1 of its 2000000000 IDs"},
      {"header.stream", std::string("\x05\x00\x00", 3), noplink, asstream, "it ends before its count of IDs"},
  };
  std::string dir = scratchdir("genofail");
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false);
  for (const auto& c : cases) {
    writefile(dir + "/" + c.name, c.content);
    auto r = runinprocess([&] { workteam solo; readgenofile(c.name, c.plink, ped.idtocode, ped.individuals, solo); }, dir);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.kind, stopkind::iofailure) << c.name;
    EXPECT_EQ(r.err, "Tessivondra: cannot read genotype file '" + c.name + "'" + c.readas + ": " + c.err + "\n");
  }
}

TEST(Genotypes, AFileThatCannotBeOpenedIsNamedWithItsForm) {
  struct testcase {
    std::string name;
    plinkqualifier plink;
    std::string err;
  };
  const testcase cases[] = {
      {"absent.txt", noplink, "'absent.txt'" + asplain},
      {"absent_tri.txt", noplink, "'absent_tri.txt'" + astri},
      {"absent.stream", noplink, "'absent.stream'" + asstream},
      {"absent.bed", construct, "'absent.fam'" + asconstruct},
  };
  const std::string dir = scratchdir("genoabsent");
  for (const auto& c : cases) {
    auto r = runinprocess([&] {
      typeidmap none;
      typeindividuals individuals;
      workteam solo;
      readgenofile(c.name, c.plink, none, individuals, solo);
    }, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Tessivondra: cannot open genotype file " + c.err + ": No such file or directory\n");
  }
}

TEST(Genotypes, NoFileNameIsAnInputOutputFailure) {
  for (const std::string& field : {std::string(200, '\0'), std::string(200, ' '), std::string()}) {
    for (plinkqualifier plink : {noplink, construct}) {
      auto r = runinprocess([&] {
        typeidmap none;
        typeindividuals individuals;
        workteam solo;
        readgenofile(field, plink, none, individuals, solo);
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
    EXPECT_EQ(genotypedids(dir, name, noplink), (std::vector<std::int32_t>{11, 13, 1001})) << name;
  }
}

}  // namespace
}  // namespace tvx
