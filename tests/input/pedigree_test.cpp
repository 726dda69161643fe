// The two pedigree passes in default and yostra mode, and the stops on broken pedigrees.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/stops.h"
#include "platform/textfmt.h"
#include "input/input.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;
using tvxtest::pedresult;
using tvxtest::readpedigree;

// table1 iterates from begin to end over its n entries, so each column of the individuals compares
// as a plain vector.
std::vector<std::int32_t> values(const table1<std::int32_t>& t) { return {t.begin(), t.end()}; }
std::vector<std::int32_t> sires(const pedresult& p) { return values(p.individuals.sire); }
std::vector<std::int32_t> dams(const pedresult& p) { return values(p.individuals.dam); }
std::vector<std::int32_t> origs(const pedresult& p) { return values(p.individuals.orig); }

// Base-population labels put the file code in a 12-character field and pad it with blanks to 25.
// For example, -3 becomes ten blanks, "-3", then 13 blanks.
std::string label(std::int32_t code) { return fixtext(inttext(code, 12), 25); }

// Default mode: negative parents are base-population codes, numbered in order of first appearance,
// so -3 (sire of record 1) is group 1 and -1 is group 2. In sire and dam a group's code is n plus
// its number, here 3+1=4 and 3+2=5. The base-population map takes the code's absolute value to
// that pedigree code, 3 to 4 and 1 to 5, while the unused 2 gives 0.
TEST(Pedigree, DefaultModeNumbersGroupsByFirstAppearance) {
  pedresult p = readpedigree("1 -3 -1\n2 -1 -3\n3 1 2\n", false);
  EXPECT_EQ(p.nrecfirst, 3);
  EXPECT_EQ(p.individuals.n, 3);
  EXPECT_EQ(p.maxanimalid, 3);
  EXPECT_EQ(p.basepop.npop, 2);
  EXPECT_EQ(p.basepop.maxid, 100);
  EXPECT_EQ(sires(p), (std::vector<std::int32_t>{4, 5, 1}));
  EXPECT_EQ(dams(p), (std::vector<std::int32_t>{5, 4, 2}));
  EXPECT_EQ(origs(p), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(values(p.basepop.fileid), (std::vector<std::int32_t>{-3, -1}));
  EXPECT_EQ(idmapget(p.basepop.idtocode, 3), 4);
  EXPECT_EQ(idmapget(p.basepop.idtocode, 1), 5);
  EXPECT_EQ(idmapget(p.basepop.idtocode, 2), 0);
  EXPECT_EQ(p.basepop.label[1], "          -3             ");
  EXPECT_EQ(p.basepop.label[2], label(-1));
  // The animals appear as IDs 1, 2 and 3 in file order, so each ID is its own code.
  for (std::int32_t id = 1; id <= 3; ++id) EXPECT_EQ(idmapget(p.idtocode, id), id);
}

TEST(Pedigree, DefaultModeLargeGroupCodesAndSparseIds) {
  // The group-code map grows to the largest code whichever comes first; IDs and group codes
  // near 2^31 are kept without tables of that size.
  for (const char* text : {"10 -150 -1\n20 -300 10\n", "10 -300 -1\n20 -150 10\n"}) {
    // Groups are -150, -300 and -1 in either order, so npop is 3 and maxid is 300 no matter which
    // of the two large codes appears first.
    pedresult p = readpedigree(text, false);
    EXPECT_EQ(p.basepop.npop, 3) << text;
    EXPECT_EQ(p.basepop.maxid, 300) << text;
  }
  // Animal 2147483647 gets code 1 and animal 5 gets code 2. Group -2000000000 comes first, so it
  // takes code 2+1=3 and -1 takes 4, which explains sires {3,1} and dams {4,3}.
  pedresult p = readpedigree("2147483647 -2000000000 -1\n5 2147483647 -2000000000\n", false);
  EXPECT_EQ(p.maxanimalid, 2147483647);
  EXPECT_EQ(p.basepop.maxid, 2000000000);
  EXPECT_FALSE(p.idtocode.dense);
  EXPECT_FALSE(p.basepop.idtocode.dense);
  EXPECT_EQ(idmapget(p.idtocode, 2147483647), 1);
  EXPECT_EQ(idmapget(p.idtocode, 5), 2);
  EXPECT_EQ(idmapget(p.basepop.idtocode, 2000000000), 3);
  EXPECT_EQ(sires(p), (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(dams(p), (std::vector<std::int32_t>{4, 3}));
  EXPECT_EQ(p.basepop.label[1], label(-2000000000));
}

TEST(Pedigree, FreeFormatRecords) {
  struct testcase {
    const char* what;
    std::string text;
    std::int32_t nrec;
    std::vector<std::int32_t> sires, dams;
  };
  // Values are split at blanks, commas and tabs. A record may span lines, and values past the
  // third on the record's last line are dropped. The groups -1 and -2 become codes 2+1=3 and 2+2=4
  // in every case.
  const testcase cases[] = {
      {"five values use the first three", "1 -1 -2 7 8\n2 1 -1 9\n", 2, {3, 1}, {4, 3}},
      {"a record wrapped over lines that ends at a line's end", "1 -1\n-2\n2\n\n1 ,\r\n-1,\n", 2, {3, 1}, {4, 3}},
      {"commas, tabs, CR LF and empty lines", "1,-1,-2\r\n\r\n2\t1 , -1\r\n", 2, {3, 1}, {4, 3}},
      {"blank lines before, between and after the records", "\n  \n1 -1 -2\n\t\n2 1 -1\n\n \n", 2, {3, 1},
       {4, 3}},
      {"last record without a line end", "1 -1 -2\n2 1 -1", 2, {3, 1}, {4, 3}},
  };
  for (const auto& c : cases) {
    pedresult p = readpedigree(c.text, false);
    EXPECT_EQ(p.nrecfirst, c.nrec) << c.what;
    EXPECT_EQ(p.individuals.n, c.nrec) << c.what;
    EXPECT_EQ(sires(p), c.sires) << c.what;
    EXPECT_EQ(dams(p), c.dams) << c.what;
  }
}

// With 5 records, maxanimalid is 5, so a parent ID above it is base population ID-5. In sire and
// dam such a parent keeps its file ID as its code, and the unused population 2 has fileid 0 and
// maps to 0. Labels stay blank in this mode.
TEST(Pedigree, YostraModeIdsAboveTheAnimalsAreBasePopulations) {
  // IDs 6 and 8 name base populations 1 and 3; 7 is one as well although no record names it.
  pedresult p = readpedigree("1 6 8\n2 6 6\n3 1 2\n4 8 6\n5 3 4\n", true);
  EXPECT_EQ(p.maxanimalid, 5);
  EXPECT_EQ(p.basepop.npop, 3);
  EXPECT_EQ(p.basepop.maxid, 3);
  EXPECT_EQ(values(p.basepop.fileid), (std::vector<std::int32_t>{6, 0, 8}));
  EXPECT_EQ(idmapget(p.basepop.idtocode, 1), 6);
  EXPECT_EQ(idmapget(p.basepop.idtocode, 2), 0);
  EXPECT_EQ(idmapget(p.basepop.idtocode, 3), 8);
  EXPECT_EQ(sires(p), (std::vector<std::int32_t>{6, 6, 1, 8, 3}));
  EXPECT_EQ(dams(p), (std::vector<std::int32_t>{8, 6, 2, 6, 4}));
  for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(p.basepop.label[k], std::string(25, ' '));
}

TEST(Pedigree, YostraModeParentBeforeItsOwnRecordIsCodedOnTheSpot) {
  // Record 1 names animal 2 as sire before 2's own record, so 2 takes code 2 on the spot and its
  // later record reuses it. Dam 5 and sire 4 exceed the 3 records, so they are base populations
  // coded by their IDs.
  pedresult p = readpedigree("3 2 5\n2 4 4\n1 3 2\n", true);
  EXPECT_EQ(p.individuals.n, 3);
  EXPECT_EQ(origs(p), (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(idmapget(p.idtocode, 3), 1);
  EXPECT_EQ(idmapget(p.idtocode, 2), 2);
  EXPECT_EQ(idmapget(p.idtocode, 1), 3);
  EXPECT_EQ(sires(p), (std::vector<std::int32_t>{2, 4, 1}));
  EXPECT_EQ(dams(p), (std::vector<std::int32_t>{5, 4, 2}));
}

TEST(Pedigree, LongPedigreesAreCodedAcrossBatches) {
  // Record i: animal 10 * i, sire the animal of record i - 1 (group -1 for the first), dam
  // group -(i % 3 + 1). 8192 records fill whole batches, so the last batch is empty.
  std::string text;
  for (int i = 1; i <= 8192; ++i)
    text += std::to_string(10 * i) + " " + (i == 1 ? "-1" : std::to_string(10 * (i - 1))) + " -" +
            std::to_string(i % 3 + 1) + "\n";
  pedresult p = readpedigree(text, false);
  ASSERT_EQ(p.individuals.n, 8192);
  // Groups in order of first appearance: -1 (record 1 sire), -2 (record 1 dam), -3.
  const std::int32_t groupcode[4] = {0, 8193, 8194, 8195};
  EXPECT_EQ(values(p.basepop.fileid), (std::vector<std::int32_t>{-1, -2, -3}));
  for (int i = 1; i <= 8192; ++i) {
    ASSERT_EQ(p.individuals.orig[i], 10 * i) << i;
    // The sire of record i is the animal of record i-1, so its code is i-1.
    ASSERT_EQ(p.individuals.sire[i], i == 1 ? groupcode[1] : i - 1) << i;
    ASSERT_EQ(p.individuals.dam[i], groupcode[i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 3]) << i;
  }
}

TEST(Pedigree, FirstPassWritesTheTwoCountLines) {
  std::string dir = scratchdir("pedlines");
  writefile(dir + "/ped.txt", "1 -3 -1\n2 -1 -3\n3 -2 2\n");
  // Only the first pass runs here, in the scratch directory. It writes the base-population count
  // (3 groups: -3, -1, -2) and the record count to standard output.
  auto r = runinprocess([] { workteam solo; initialisebasepop("ped.txt", false, solo); }, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "  InitialiseBasePop: number of base populations            3\n"
            "  InitialiseBasePop: number of pedigree records            3\n");
}

TEST(Pedigree, BrokenPedigreesStopWithTheRecord) {
  std::string longpedigree;
  // Records 1 to 9000 are animals 101 to 9100 with groups -1 and -2. The faulty record 9001 then
  // sits far into the file, and its record and line numbers are still reported.
  for (int i = 1; i <= 9000; ++i) longpedigree += std::to_string(100 + i) + " -1 -2\n";
  const std::string later = "; parents must come before their offspring: sort the file as the README shows, or use yostra mode";
  const std::string norecord = "; give it a record of its own, with unknown parents, before its offspring";
  struct testcase {
    bool yostra;
    std::string text;
    std::string message;  // after "ERROR in pedigree file ped.txt, "
  };
  // In yostra mode, "1 3 4 / 2 1 4 / 2 1 4" is stopped at record 1 for sire 3, which has no
  // record, before the duplicate animal 2 of record 3. "1 5 5 / 4 1 5 / 2 4 1" is stopped because
  // animal 4 exceeds the 3 records.
  const testcase cases[] = {
      {false, "1 -1 -1\n0 -1 -1\n", "record 2 (line 2; animal 0, sire -1, dam -1): animal ID 0 is below 1"},
      {false, "1 -1 -1\n2 0 -1\n", "record 2 (line 2; animal 2, sire 0, dam -1): sire 0 is neither an animal nor a base population: write an unknown "
       "parent as the negative code of its base population (-1, -2, ...) and a known one as the ID of its own record"},
      {false, "1 -1 -1\n35 120 -2\n120 -1 -1\n", "record 2 (line 2; animal 35, sire 120, dam -2): sire 120 has its record later, record 3 (line 3)" + later},
      {false, "1 -1 -1\n2 1 7\n", "record 2 (line 2; animal 2, sire 1, dam 7): dam 7 has no record" + norecord},
      {false, "1 -1 -1\n5 5 -1\n", "record 2 (line 2; animal 5, sire 5, dam -1): sire 5 is the animal itself"},
      {false, "1 -1 -1\n5 -1 5\n", "record 2 (line 2; animal 5, sire -1, dam 5): dam 5 is the animal itself"},
      {false, "1 -1 -1\n2 -1 -1\n1 2 -1\n3 1 2\n",
       "record 3 (line 3; animal 1, sire 2, dam -1): animal 1 has an earlier record, record 1 (line 1)"},
      {false, "1 -1 -1\n5 -1 -1\n5 5 -1\n", "record 3 (line 3; animal 5, sire 5, dam -1): animal 5 has an earlier record, record 2 (line 2)"},
      {false, "1 -1 -2147483648\n",
       "record 1 (line 1; animal 1, sire -1, dam -2147483648): dam -2147483648 is out of range for a base population code"},
      {true, "1 4 4\n-2 4 4\n", "record 2 (line 2; animal -2, sire 4, dam 4): animal ID -2 is below 1"},
      {true, "1 4 4\n2 1 0\n", "record 2 (line 2; animal 2, sire 1, dam 0): dam 0 is below 1: in yostra mode write an "
       "unknown parent as the ID of its base population, above the largest animal ID, and a known one as the ID of its "
       "own record"},
      {true, "1 4 4\n2 4 4\n1 2 4\n", "record 3 (line 3; animal 1, sire 2, dam 4): animal 1 has an earlier record, record 1 (line 1)"},
      {true, "1 5 5\n4 1 5\n2 4 1\n", "record 2 (line 2; animal 4, sire 1, dam 5): animal 4 is above the number of records 3"},
      {true, "1 3 4\n2 1 4\n2 1 4\n", "record 1 (line 1; animal 1, sire 3, dam 4): sire 3 has no record"},
      {false, longpedigree + "9999 77 -1\n", "record 9001 (line 9001; animal 9999, sire 77, dam -1): sire 77 has no record" + norecord},
  };
  for (const auto& c : cases) {
    std::string dir = scratchdir("broken");
    writefile(dir + "/ped.txt", c.text);
    auto r = runinprocess([&] { tvxtest::readpedigreeat("ped.txt", c.yostra); }, dir);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.kind, stopkind::programstop) << c.text;
    std::string expected = " ERROR in pedigree file ped.txt, " + c.message;
    // The message follows the two count lines on standard output. Cutting at " ERROR" drops the
    // count lines, and standard error stays empty for a program stop.
    std::string got = r.out.substr(r.out.find(" ERROR"));
    // The record is one free-format record, divided at blanks into lines of 80 characters.
    EXPECT_EQ(tvxtest::joinedrecord(got), expected) << c.text;
    EXPECT_EQ(r.err, "") << c.text;
  }
}

TEST(Pedigree, ParentWithoutAnEarlierRecordSaysWhichFault) {
  // Default mode. A loop record follows the message record; here the two are joined. Each
  // file is read whole on one thread, and cut into chunks of a line on three threads, so
  // that the parallel coding meets the fault in one of many pieces: the same message.
  const std::string sortit =
      "; parents must come before their offspring: sort the file as the README shows, or use yostra mode";
  const std::string ownancestor =
      ": an animal is its own ancestor, which no sorting of the file mends Animals in a loop (pedigree IDs): ";
  // Animal 100 with dam 124, whose record comes later: 124 descends from 100 through 101..123.
  std::string longloop = "1 -1 -1\n100 -1 124\n";
  // Animal a has sire a-1 for a from 101 to 124, and animal 100 has dam 124, so 124 descends from
  // 100. The loop holds 25 IDs, and the message lists the first 20 (100 to 119) and then "...".
  for (int a = 101; a <= 124; ++a) longloop += std::to_string(a) + " " + std::to_string(a - 1) + " -1\n";
  struct testcase {
    const char* what;
    std::string text;
    std::string message;  // after " ERROR in pedigree file ped.txt, "
  };
  const testcase cases[] = {
      {"the animal itself, after blank lines and a record wrapped over lines", "\n1 -1 -1\n\n2\n-1 -1\r\n\r\n5 5 -1\n",
       "record 3 (line 7; animal 5, sire 5, dam -1): sire 5 is the animal itself"},
      {"no record", "1 -1 -1\n2 -1 -1\n3 1 2\n4 3 9\n",
       "record 4 (line 4; animal 4, sire 3, dam 9): dam 9 has no record; give it a record of its own, with unknown "
       "parents, before its offspring"},
      {"a later record wrapped over lines, CR line ends", "1 -1 -1\r2 1 9\r\r9\r-1\r-1\r",
       "record 2 (line 2; animal 2, sire 1, dam 9): dam 9 has its record later, record 3 (line 4)" + sortit},
      {"a later record that leads back: a loop of two", "1 -1 -1\n35 120 -2\n120 35 -1\n",
       "record 2 (line 2; animal 35, sire 120, dam -2): sire 120 has its record later, record 3 (line 3), and "
       "descends from animal 35" + ownancestor + "35 -> 120 -> 35"},
      {"a loop of four through sires and dams", "1 -1 -1\n10 1 40\n20 10 -1\n30 -1 20\n40 30 1\n",
       "record 2 (line 2; animal 10, sire 1, dam 40): dam 40 has its record later, record 5 (line 5), and "
       "descends from animal 10" + ownancestor + "10 -> 20 -> 30 -> 40 -> 10"},
      {"a loop of 25: its first 20 IDs", longloop,
       "record 2 (line 2; animal 100, sire -1, dam 124): dam 124 has its record later, record 26 (line 26), and "
       "descends from animal 100" + ownancestor +
           "100 -> 101 -> 102 -> 103 -> 104 -> 105 -> 106 -> 107 -> 108 -> 109 -> 110 -> 111 -> 112 -> 113 -> "
           "114 -> 115 -> 116 -> 117 -> 118 -> 119 -> ..."},
      {"a loop among the later records that does not hold the animal", "1 -1 -1\n10 50 -1\n50 60 -1\n60 70 -1\n70 60 -1\n",
       "record 2 (line 2; animal 10, sire 50, dam -1): sire 50 has its record later, record 3 (line 3)" + sortit},
      {"of a parent's two later records, the first", "1 -1 -1\n2 5 -1\n5 -1 -1\n5 2 -1\n",
       "record 2 (line 2; animal 2, sire 5, dam -1): sire 5 has its record later, record 3 (line 3)" + sortit},
      {"the sire's fault before the dam's", "1 -1 -1\n5 8 5\n",
       "record 2 (line 2; animal 5, sire 8, dam 5): sire 8 has no record; give it a record of its own, with "
       "unknown parents, before its offspring"},
      {"the first faulty record in file order", "1 -1 -1\n2 1 3\n3 3 -1\n4 9 -1\n",
       "record 2 (line 2; animal 2, sire 1, dam 3): dam 3 has its record later, record 3 (line 3)" + sortit},
      {"IDs near 2^31: a map by hashing", "2147483647 -1 -1\n5 2000000000 -1\n2000000000 5 -1\n",
       "record 2 (line 2; animal 5, sire 2000000000, dam -1): sire 2000000000 has its record later, record 3 "
       "(line 3), and descends from animal 5" + ownancestor + "5 -> 2000000000 -> 5"},
  };
  const tvxtest::readcut oneline{16, 1, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = scratchdir("parentfault");
    writefile(dir + "/ped.txt", c.text);
    // An empty readcut reads the file whole. oneline uses the cut described above, and its thread
    // count is printed on failure, so both readings must give the same message.
    for (const tvxtest::readcut& cut : {tvxtest::readcut{}, oneline}) {
      auto r = runinprocess([&] { tvxtest::readpedigreeat("ped.txt", false, 0, cut); }, dir);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.kind, stopkind::programstop);
      EXPECT_EQ(tvxtest::joinedrecord(r.out.substr(r.out.find(" ERROR"))), " ERROR in pedigree file ped.txt, " + c.message)
          << cut.threads << " threads";
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(Pedigree, UnreadableValueOrCutRecordIsAnInputOutputFailureOfTheFirstPass) {
  // Each stops before the count lines: nothing after the fault is read, and nothing before
  // it is used. A record that runs on is cut in the same way.
  const std::string head = "Tessivondra: cannot read pedigree file 'ped.txt': ";
  std::string longvalue(100, '7');
  // The 'x' makes the 100-digit value unreadable rather than out of range. Its message quotes the
  // first 40 characters and the length.
  longvalue[50] = 'x';
  struct testcase {
    bool yostra;
    std::string text;
    std::string why;  // after the head
  };
  // Default mode allows sire and dam codes from -2147483647 to 2147483647, excluding -2147483648.
  // Yostra mode allows 1 to 2147483647. An animal ID is always 1 to 2147483647, and leading zeros
  // do not change the range check.
  const testcase cases[] = {
      {false, "1 -1 -2\n2 -1 -1\n3 1 2\n4O -2 -1\n5 4 3\n", "record 4 (line 4) holds the unreadable value '4O'"},
      {false, "1 -1 -2\n2 -1 -1\n3 1 2\n4 -1 -1\n5 -1.0 -2\n", "record 5 (line 5) holds the unreadable value '-1.0'"},
      // A well-formed integer outside 32 bits is out of the range of its place in the record.
      {false, "1 -1 -2\n2147483648 -1 -1\n", "record 2 (line 2) holds the animal ID '2147483648', out of the range 1 to 2147483647"},
      {true, "1 2 2\n-00002147483649 1 1\n",
       "record 2 (line 2) holds the animal ID '-00002147483649', out of the range 1 to 2147483647"},
      {false, "1 -1 -2\n2 -2147483649 -1\n",
       "record 2 (line 2) holds the sire code '-2147483649', out of the range -2147483647 to 2147483647"},
      {false, "1 -1 -2\n2 -1 +9999999999\n",
       "record 2 (line 2) holds the dam code '+9999999999', out of the range -2147483647 to 2147483647"},
      {true, "1 2 2\n2 1 3000000000\n", "record 2 (line 2) holds the dam code '3000000000', out of the range 1 to 2147483647"},
      {false, "1 -1 -2\n2 -1 -" + longvalue.substr(0, 30) + "\n",
       "record 2 (line 2) holds the dam code '-" + longvalue.substr(0, 30) + "', out of the range -2147483647 to 2147483647"},
      // A pedigree without any record has nothing to diagnose.
      {false, "", "it holds no record"},
      {true, "\n \r\n\t\n", "it holds no record"},
      {false, "1 -1 -2\n2 -1 --5\n", "record 2 (line 2) holds the unreadable value '--5'"},
      {false, "1 -1 -2\n4,,-1\n", "record 2 (line 2) holds an empty value"},
      {false, "animal sire dam\n1 -1 -1\n",
       "record 1 (line 1) holds the unreadable value 'animal'; a header row is not read: if line 1 is one, remove it"},
      {true, "1 3 3\nid s d\n2 1 3\n", "record 2 (line 2) holds the unreadable value 'id'"},
      {false, "1 -1\nx 5\n", "record 1 (lines 1-2) holds the unreadable value 'x'"},
      {false, "1 -1 -2\n2 " + longvalue + " -1\n",
       "record 2 (line 2) holds the unreadable value '" + longvalue.substr(0, 40) + "... (100 characters)'"},
      {false, "1 -1 -2\n7 -1\n", "the file ends inside record 2 (line 2), after 2 of its 3 values"},
      {true, "1 2 2\n\n7\n\n", "the file ends inside record 2 (line 3), after 1 of its 3 values"},
      // A record that lacks a value on its line and leaves values on the line it ends on; the
      // lines are counted whatever ends them, blank ones included, a byte-order mark aside.
      {false, "1 -1 -2\n2 -1\n3 -1 -2\n", "record 2 (line 2) holds 2 of the 3 values a record needs"},
      {false, "\xEF\xBB\xBF\r\n1 -1 -2\r\n\r\n2\r\n \r\n-1\r\n-2 9\r\n",
       "record 2 (lines 4-6) holds 2 of the 3 values a record needs"},
      {true, "1 3 3\r2\r\r1 3 3\r", "record 2 (line 2) holds 1 of the 3 values a record needs"},
      {false, "1 -1 -2\n2 -1\n-2,,5\n", "record 2 (line 2) holds 2 of the 3 values a record needs"},
      // Before the record's own checks (its sire 0); a value left over is not read, but an
      // unreadable value of the record itself, found as it is read, comes first.
      {false, "1 -1 -1\n2 0\n-1 7\n", "record 2 (line 2) holds 2 of the 3 values a record needs"},
      {false, "1 -1 -1\n2 -1\n-2 x\n", "record 2 (line 2) holds 2 of the 3 values a record needs"},
      {false, "1 -1 -1\n2 -1\nx -2\n", "record 2 (lines 2-3) holds the unreadable value 'x'"},
  };
  for (const auto& c : cases) {
    std::string dir = scratchdir("unreadable");
    writefile(dir + "/ped.txt", c.text);
    auto r = runinprocess([&] { tvxtest::readpedigreeat("ped.txt", c.yostra); }, dir);
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.kind, stopkind::iofailure) << c.text;
    EXPECT_EQ(r.err, head + c.why + "\n") << c.text;
    // These failures stop before the count lines, so standard output stays empty.
    EXPECT_EQ(r.out, "") << c.text;
  }
}

TEST(Pedigree, BrokenPedigreeMessageIsDividedLikeEveryScreenRecord) {
  std::string dir = scratchdir("brokenlayout");
  writefile(dir + "/ped.txt", "1 -1 -1\n35 120 -2\n");
  // Without a record for 120, the fault is "no record" rather than "later record". The one
  // free-format record is split at blanks into lines of at most 80 characters, and each line opens
  // with a blank.
  auto r = runinprocess([] { tvxtest::readpedigreeat("ped.txt", false); }, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "  InitialiseBasePop: number of base populations            2\n"
            "  InitialiseBasePop: number of pedigree records            2\n"
            " ERROR in pedigree file ped.txt, record 2 (line 2; animal 35, sire 120, dam -2):\n"
            " sire 120 has no record; give it a record of its own, with unknown parents,\n"
            " before its offspring\n");
}

TEST(Pedigree, YostraStrayIdTooManyBasePopulationsIsAMemoryFailure) {
  const long pages = sysconf(_SC_PHYS_PAGES), pagesize = sysconf(_SC_PAGE_SIZE);
  // The test runs only when physical memory is at most 2147483647*40 bytes, so the table
  // allocation is expected to fail.
  if (static_cast<double>(pages) * pagesize > 2147483647.0 * 40) GTEST_SKIP() << "machine memory holds the tables";
  std::string dir = scratchdir("stray");
  // In yostra mode, sire 2147483647 with 3 records makes 2147483647-3=2147483644 base populations.
  // That count appears in the memory-failure message.
  writefile(dir + "/ped.txt", "1 2147483647 4\n2 1 4\n3 1 2\n");
  auto r = runinprocess([] { workteam solo; initialisebasepop("ped.txt", true, solo); }, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.kind, stopkind::nomemory);
  EXPECT_EQ(r.err, "Tessivondra: cannot allocate memory for the tables of 2147483644 base populations\n");
}

TEST(Pedigree, MissingOrUnnamedFileIsAnInputOutputFailure) {
  std::string dir = scratchdir("nopedfile");
  // A blank-padded 200-character field is trimmed to the name none.txt, which does not exist. A
  // field of NUL characters gives no name at all. Both cases end with status 2.
  for (const auto& [field, err] : std::vector<std::pair<std::string, std::string>>{
           {fixtext("none.txt", 200), "Tessivondra: cannot open pedigree file 'none.txt': No such file or directory\n"},
           {std::string(200, '\0'), "Tessivondra: no pedigree file name given\n"}}) {
    // The pair elements are captured by a named init-capture because structured bindings cannot be
    // captured directly before C++20.
    auto r = runinprocess([&field = field] { workteam solo; initialisebasepop(field, false, solo); }, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, err);
  }
}

}  // namespace
}  // namespace tvx
