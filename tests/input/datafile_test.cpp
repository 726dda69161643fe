// The presence flags from the data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>

#include "input/input.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::datamodel;
using tvxtest::makedatamodel;
using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;

// Reads the pedigree fixture and the data file named name (in the working directory or a
// path) with the missing-value code given; gives the flags set as "ID:code".
std::set<std::string> presenceflags(const std::string& name, float missing) {
  const datamodel m = makedatamodel();
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false, m.efftrait.nefftr);
  workteam solo;
  readdatafile(name, m.columns, missing, m.efftrait, ped.idtocode, ped.individuals, solo);
  const typeindividuals& individuals = ped.individuals;
  std::set<std::string> flags;
  for (std::int32_t i = 1; i <= individuals.n; ++i)
    for (std::int32_t c = 1; c <= m.efftrait.nefftr; ++c)
      if (individuals.effecttrait[etindex(individuals, i, c)] != 0)
        flags.insert(std::to_string(individuals.orig[i]) + ":" + std::to_string(c));
  return flags;
}

TEST(DataFile, PresenceFlags) {
  struct testcase {
    const char* what;
    float missing;
    std::string data;
    std::set<std::string> flags;
  };
  const testcase cases[] = {
      {"both genetic effects of a record; 0 is missing by default", 0.0f, "11 12 h1 5.2 0\n", {"11:1", "12:2"}},
      {"a value within 1.0E-6 of the code is missing", 0.0f, "11 0 h 0.0000001 -1e-7\n", {}},
      {"1.0E-6 itself is not, in 32-bit reals", 0.0f, "11 0 h 0.000001 0\n", {"11:1"}},
      {"code -99: -99 missing, -98.9 not", -99.0f, "13 0 h 3 -99\n14 0 h -98.9 -99.0\n", {"13:1", "14:1"}},
      {"ID 0: nothing, and its trait values are not read", 0.0f, "0 0 h NA NA\n11 0 h 1 2\n", {"11:1", "11:3"}},
      {"flags are only set, never cleared", 0.0f, "11 0 h 1 2\n11 0 h 0 0\n", {"11:1", "11:3"}},
      {"a record over lines that ends at a line's end; values after the last field ignored", 0.0f,
       "11 12\n\nh 1,\n2\n13 0 h 1 0 99 99\n", {"11:1", "11:3", "12:2", "13:1"}},
      {"IDs without a pedigree record or out of range pass", 0.0f, "5000 -3 h 1 1\n2147483647 0 h 1 1\n", {}},
      {"commas and CR LF", 0.0f, "11,12,h,1,0\r\n", {"11:1", "12:2"}},
      {"a CR alone ends a line, rest of the line dropped", 0.0f, "11 0 h 1 0 99\r13 0 h 1 1\r", {"11:1", "13:1", "13:3"}},
      {"empty file", 0.0f, "", {}},
      {"Fortran exponents in the values, code -99", -99.0f,
       "11 12 h 1.05D+01 -99\n13 0 h -9.9d+1 0D0\n14 0 h 5d-1 -990d-1\n", {"11:1", "12:2", "13:3", "14:1"}},
      {"a long value is read whole, not cut at 25 characters", 1.0f,
       "11 0 h 1.00000000000000000000000E+05 1\n000000000000000000000000013 0 h 5 5\n", {"11:1", "13:1", "13:3"}},
  };
  std::string dir = scratchdir("data");
  for (const auto& c : cases) {
    writefile(dir + "/data.txt", c.data);
    EXPECT_EQ(presenceflags(dir + "/data.txt", c.missing), c.flags) << c.what;
  }
}

// A data file that stops the read, and the end of the standard-error line it gives (after
// "cannot read data file 'data.txt': ").
struct readfailure {
  std::string data, err;
};

// Reads each case's data.txt in a scratch folder named dirname and expects the failure.
void expectreadfailures(const char* dirname, std::initializer_list<readfailure> cases) {
  const std::string dir = scratchdir(dirname);
  for (const auto& c : cases) {
    writefile(dir + "/data.txt", c.data);
    auto r = runinprocess([] { presenceflags("data.txt", 0.0f); }, dir);
    EXPECT_EQ(r.status, 2) << c.data;
    EXPECT_EQ(r.kind, stopkind::iofailure) << c.data;
    EXPECT_EQ(r.err, "Tessivondra: cannot read data file 'data.txt': " + c.err + "\n");
  }
}

TEST(DataFile, UnreadableValuesAreInputOutputFailures) {
  expectreadfailures("datafail", {
      {"animal dam herd bw ww\n11 0 h 1 1\n",
       "record 1 (line 1) holds the unreadable value 'animal' in column 1; a header row is not read: if line 1 is one, "
       "remove it"},
      {"11 0 h 1 1\n12.5 0 h 1 1\n", "record 2 (line 2) holds the unreadable value '12.5' in column 1"},
      {"11 0 h NaN 1\n", "record 1 (line 1) holds the unreadable value 'NaN' in column 4"},
      {"11 0 h 1 Inf\n", "record 1 (line 1) holds the unreadable value 'Inf' in column 5"},
      {"11,0,h,,1\n", "record 1 (line 1) holds an empty value in column 4"},
      {"5000 0 h 1 x\n", "record 1 (line 1) holds the unreadable value 'x' in column 5"},
      {"11 0 h / 1\n", "record 1 (line 1) holds the unreadable value '/' in column 4"},
      {"11 0 h 43.9/2 1\n", "record 1 (line 1) holds the unreadable value '43.9/2' in column 4"},
      {"11/13 0 h 1 1\n", "record 1 (line 1) holds the unreadable value '11/13' in column 1"},
      {"11 0 h 1 " + std::string(100000, '2') + "x\n",
       "record 1 (line 1) holds the unreadable value '" + std::string(40, '2') + "... (100001 characters)' in column 5"},
      {std::string(41, '1') + " 0 h 1 1\n", "record 1 (line 1) holds the ID '" + std::string(40, '1') +
                                                 "... (41 characters)' in column 1, out of the range 1 to 2147483647"},
      {"1" + std::string(40, 'x') + " 0 h 1 1\n", "record 1 (line 1) holds the unreadable value '1" + std::string(39, 'x') +
                                                        "... (41 characters)' in column 1"},
      {"11 0 h 1.5d 1\n", "record 1 (line 1) holds the unreadable value '1.5d' in column 4"},
      // An integer outside 32 bits is out of range (a trait value of that size reads).
      {"11 0 h 3000000000 1\n3000000000 0 h 1 1\n",
       "record 2 (line 2) holds the ID '3000000000' in column 1, out of the range 1 to 2147483647"},
      {"11 -2147483649 h 1 1\n", "record 1 (line 1) holds the ID '-2147483649' in column 2, out of the range 1 to 2147483647"},
      {"11 2147483647x h 1 1\n", "record 1 (line 1) holds the unreadable value '2147483647x' in column 2"},
      // An empty ID does not take the animal of the record before it (the second: the first
      // line of a file is parsed apart from the lines after it).
      {"11 0 h 1 1\n12 0 h 1 1\n,0,h,1,1\n", "record 3 (line 3) holds an empty value in column 1"},
      {"11 12 h 1 1\n11 12 h 1 1\n11,,h,1,1\n", "record 3 (line 3) holds an empty value in column 2"},
      // With two faults in a record, the first effect's ID and then its traits are read first.
      {"11 x h NA 1\n", "record 1 (line 1) holds the unreadable value 'NA' in column 4"},
      {"0 x h NA 1\n", "record 1 (line 1) holds the unreadable value 'x' in column 2"},
  });
}

// The nonzero IDs of the genetic effects' columns that name no animal of the pedigree are
// passed over and counted, each occurrence, with the first in file order (within a record,
// in the order of the effects).
TEST(DataFile, IdsWithoutAPedigreeRecordAreCounted) {
  struct testcase {
    const char* what;
    std::string data;
    std::int64_t nids, npassed;
    std::int32_t first;
  };
  const testcase cases[] = {
      {"every ID has a record; 0 is no ID", "11 0 h 1 1\n0 12 h 1 1\n0 0 h NA NA\n", 2, 0, 0},
      {"each occurrence, missing trait values or not", "11 5000 h 1 1\n5000 12 h 0 0\n2147483647 -3 h 1 1\n", 6, 4,
       5000},
      {"the first effect of a record first", "11 0 h 1 1\n-3 5000 h 1 1\n", 3, 2, -3},
      {"the dam of a record before the next record's animal", "11 1000 h 1 1\n1002 12 h 1 1\n", 4, 2, 1000},
  };
  const datamodel m = makedatamodel();
  const std::string dir = scratchdir("datapassed");
  for (const auto& c : cases) {
    writefile(dir + "/data.txt", c.data);
    tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false, m.efftrait.nefftr);
    workteam solo;
    const passedover passed =
        readdatafile(dir + "/data.txt", m.columns, 0.0f, m.efftrait, ped.idtocode, ped.individuals, solo).passed;
    EXPECT_EQ(passed.file, "data file '" + dir + "/data.txt'");
    EXPECT_EQ(passed.nids, c.nids) << c.what;
    EXPECT_EQ(passed.npassed, c.npassed) << c.what;
    EXPECT_EQ(passed.first, c.first) << c.what;
  }
}

// With more traits than a record's animals are gathered for, the animals are looked up one
// by one: the IDs passed over are counted the same way.
TEST(DataFile, IdsWithoutARecordAreCountedWithManyTraits) {
  constexpr std::int32_t ntraits = 70;
  datamodel m;
  m.columns.nfields = 1 + ntraits;
  allocate1(m.columns.effect, 1, 0);
  m.columns.effect[1] = 1;
  allocate1(m.columns.trait, ntraits, 0);
  m.efftrait.neffects = 1;
  m.efftrait.ntraits = ntraits;
  m.efftrait.nefftr = ntraits;
  allocatesparse(m.efftrait.efftr2code, 1, ntraits);
  for (std::int32_t t = 1; t <= ntraits; ++t) {
    m.columns.trait[t] = 1 + t;
    setsparse(m.efftrait.efftr2code, 1, t, t);
  }
  std::string values;
  for (std::int32_t t = 1; t <= ntraits; ++t) values += " " + std::to_string(t % 2);
  const std::string dir = scratchdir("datamanytraits");
  writefile(dir + "/data.txt", "13" + values + "\n-7" + values + "\n0" + values + "\n5000" + values + "\n");
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false, m.efftrait.nefftr);
  workteam solo;
  const passedover passed =
      readdatafile(dir + "/data.txt", m.columns, 0.0f, m.efftrait, ped.idtocode, ped.individuals, solo).passed;
  EXPECT_EQ(passed.nids, 3);
  EXPECT_EQ(passed.npassed, 2);
  EXPECT_EQ(passed.first, -7);
  const std::int32_t animal = idmapget(ped.idtocode, 13);
  EXPECT_EQ(ped.individuals.effecttrait[etindex(ped.individuals, animal, 1)], 1);
  EXPECT_EQ(ped.individuals.effecttrait[etindex(ped.individuals, animal, 2)], 0);
}

TEST(DataFile, RecordsThatRunOnOrAreCutShortAreInputOutputFailures) {
  expectreadfailures("dataranon", {
      {"11 0 h 1 1\n12 0 h 1\n13 0 h 1 1\n", "record 2 (line 2) holds 4 of the 5 values a record needs"},
      // A spreadsheet export with an empty last field; a comma after a value separates.
      {"11,12,h,1,1\r\n13,0,h,5,\r\n14,0,h,1,1\r\n", "record 2 (line 2) holds 4 of the 5 values a record needs"},
      // Blank lines inside the record count as lines; the message names the lines of the values
      // before the last.
      {"\xEF\xBB\xBF" "11 0 h 1 1\r\r13 0\r\r\rh 1\r1 2\r", "record 2 (lines 3-6) holds 4 of the 5 values a record needs"},
      // Commas alone after the last value are no value (see WrappedRecordsAreRead), a value
      // after them is.
      {"11 0 h 1\n1,,7\n", "record 1 (line 1) holds 4 of the 5 values a record needs"},
      // Before the record's unreadable ID is looked at.
      {"11 0 h 1 1\nx 0 h 1\n1 1\n", "record 2 (line 2) holds 4 of the 5 values a record needs"},
      {"11 0 h 1 1\n13 0 h", "the file ends inside record 2 (line 2), after 3 of its 5 values"},
      {"11 0 h\r\n1\r\n", "the file ends inside record 1 (lines 1-2), after 4 of its 5 values"},
  });
}

TEST(DataFile, MissingOrUnnamedFileIsAnInputOutputFailure) {
  std::string dir = scratchdir("nodata");
  auto missing = runinprocess([] { presenceflags("none.txt", 0.0f); }, dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "Tessivondra: cannot open data file 'none.txt': No such file or directory\n");
  auto unnamed = runinprocess([] { presenceflags(std::string(200, '\0'), 0.0f); }, dir);
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_EQ(unnamed.err, "Tessivondra: no data file name given\n");
}

// The whole program on the seven-animal case with its data file changed: a value with a
// Fortran exponent or records wrapped over lines give the run of the original file; an
// unreadable ID or trait value stops the run before any report with one line that names
// the file, the record, the value (cut when long) and the column, and so do a record that
// runs on into the next line and a last record cut short, with the record and its values.
TEST(DataFile, WholeRunOnFaultyAndFortranRows) {
  namespace fs = std::filesystem;
  const std::string fortran =
      "1 1.05D+01 -99\n2 11.0d0 -9.9D+1\n3 .95D1 -99\n4 12.0D0 -990d-1\n5 -99d0 -99\n6 1.0d+1 -99\n7 -99 -99\n";
  const std::string cannotread = "Tessivondra: cannot read data file 'data.txt': ";
  struct testcase {
    const char* what;
    std::string data, err;
    std::string warning = "";  // a normal end: the warning on standard output
  };
  const testcase cases[] = {
      {"Fortran exponents", fortran, ""},
      {"CR line ends", "1 10.5 -99\r2 11.0 -99\r3 9.5 -99\r4 12.0 -99\r5 -99 -99\r6 10.0 -99\r7 -99 -99\r", ""},
      {"unreadable trait value", "1 10.5 -99\n2 NA -99\n",
       cannotread + "record 2 (line 2) holds the unreadable value 'NA' in column 2\n"},
      {"long trait value", "1 10.5 " + std::string(45, '9') + "z\n",
       cannotread + "record 1 (line 1) holds the unreadable value '" + std::string(40, '9') + "... (46 characters)' in column 3\n"},
      {"unreadable ID", "1 10.5 -99\n2 11.0 -99\n3A 9.5 -99\n",
       cannotread + "record 3 (line 3) holds the unreadable value '3A' in column 1\n"},
      {"ID outside 32 bits", "1 10.5 -99\n2 11.0 -99\n30000000000 9.5 -99\n",
       cannotread + "record 3 (line 3) holds the ID '30000000000' in column 1, out of the range 1 to 2147483647\n"},
      {"slash in a trait value", "1 10.5 -99\n2 43.9/2 -99\n",
       cannotread + "record 2 (line 2) holds the unreadable value '43.9/2' in column 2\n"},
      {"NUL in a trait value", "1 10.5 -99\n2 11.0" + std::string(1, '\0') + "5 -99\n",
       cannotread + "record 2 (line 2) holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text\n"},
      {"semicolons and decimal commas", "1;10,5;-99\n2;11,0;-99\n3;9,5;-99\n",
       cannotread + "record 1 (line 1) holds the unreadable value '1;10' in column 1; semicolons do not separate "
                    "values (blanks, tabs or commas do): see \"A spreadsheet's export\" in the README\n"},
      {"saved as UTF-16", std::string("\xFF\xFE" "1\0 \0" "1\0" "0\0 \0-\0" "9\0" "9\0\n\0", 20),
       cannotread + "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text\n"},
      {"an empty cell", "1,10.5,-99\n2,,-99\n", cannotread + "record 2 (line 2) holds an empty value in column 2\n"},
      {"header line", "animal bw ww\n1 10.5 -99\n",
       cannotread + "record 1 (line 1) holds the unreadable value 'animal' in column 1; a header row is not read: if "
                    "line 1 is one, remove it\n"},
      {"records wrapped over lines",
       "1 10.5\n-99\n2\n11.0\n-99\n3 9.5 -99\n4 12.0 -99\n5 -99 -99\n6 10.0 -99\n7 -99\n-99\n", "",
       " WARNING: 3 of the 7 records of data file 'data.txt' are wrapped over more than\n"
       " one line, where a record needs 3 values; they are read whole; the first is\n"
       " record 1 (lines 1-2)\n"},
      {"the last value of record 3 dropped", "1 10.5 -99\n2 11.0 -99\n3 9.5\n4 12.0 -99\n5 -99 -99\n",
       cannotread + "record 3 (line 3) holds 2 of the 3 values a record needs\n"},
      {"the last record cut short", "1 10.5 -99\n2 11.0 -99\n3 9.5",
       cannotread + "the file ends inside record 3 (line 3), after 2 of its 3 values\n"},
      {"value of 100000 characters", "1 10.5 -99\n2 " + std::string(100000, 'x') + " -99\n",
       cannotread + "record 2 (line 2) holds the unreadable value '" + std::string(40, 'x') +
           "... (100000 characters)' in column 2\n"},
  };
  const std::string expected = fixture("e2e/seven/expected/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = scratchdir("datarun");
    for (const char* input : {"seven.inp", "ped.txt", "geno.txt"})
      fs::copy_file(fixture(std::string("e2e/seven/") + input), dir + "/" + input);
    writefile(dir + "/data.txt", c.data);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.err, c.err);
    std::set<std::string> reports;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("TVX_", 0) == 0) reports.insert(e.path().filename().string());
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, tvxtest::insertedafter(tvxtest::readfile(expected + "stdout.txt"),
                                              " * Reading data file ...\n " + std::string(38, '*') + "\n", c.warning));
      EXPECT_EQ(tvxtest::readfile(dir + "/fort.9"), c.warning.empty() ? "<missing>" : c.warning);
      EXPECT_EQ(reports.size(), 4u);
      for (const std::string& f : reports)
        EXPECT_EQ(tvxtest::readfile(dir + "/" + f), tvxtest::readfile(expected + f)) << f;
      EXPECT_EQ(tvxtest::readfile(dir + "/Tessivondra.log"), tvxtest::readfile(expected + "Tessivondra.log"));
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(reports.empty());
    }
  }
}

}  // namespace
}  // namespace tvx
