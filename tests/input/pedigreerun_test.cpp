// The pedigree file as a user meets it, through the whole program on the seven-animal case:
// damaged pedigrees stop with one line that names the file and the record and leave no
// report file; harmless variants and a pedigree given through a named pipe give the outputs
// of the regular file; an own-ancestor pedigree names its loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/namedpipe.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::fixture;
using tvxtest::readfile;

const char* const outputs[] = {"Tessivondra.log", "TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log",
                               "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"};

// A scratch folder with the inputs of the seven-animal case; the instruction file gets the
// keyword "yostra" on its PEDFILE line when asked.
std::string sevencase(const std::string& name, bool yostra = false) {
  const std::string dir = tvxtest::scratchdir(name);
  for (const char* input : {"seven.inp", "ped.txt", "geno.txt", "data.txt"})
    fs::copy_file(fixture(std::string("e2e/seven/") + input), dir + "/" + input);
  if (yostra) {
    std::string inp = readfile(dir + "/seven.inp");
    inp.replace(inp.find("PEDFILE ped.txt"), 15, "PEDFILE ped.txt !yostra");
    tvxtest::writefile(dir + "/seven.inp", inp);
  }
  return dir;
}

// Names of the report files (TVX_*) in dir.
std::vector<std::string> reportfiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("TVX_", 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

// The screen record that begins at the first occurrence of start, its lines joined again
// with the lines after it (a screen record is divided at blanks into lines of 80
// characters).
std::string screenrecord(const std::string& out, const std::string& start) {
  const std::size_t at = out.find(start);
  if (at == std::string::npos) return "<not found>";
  return tvxtest::joinedrecord(out.substr(at));
}

// Expects every output of a normal run of the seven-animal case in dir; with a warning (the
// lines standard output shows it in), after the pedigree's count lines on standard output and
// in the warning file.
void expectsevenoutputs(const tvxtest::runresult& r, const std::string& dir, const std::string& warning = "") {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, tvxtest::insertedafter(readfile(fixture("e2e/seven/expected/stdout.txt")),
                                          "number of pedigree records            7\n", warning));
  EXPECT_EQ(readfile(dir + "/fort.9"), warning.empty() ? "<missing>" : warning);
  for (const char* output : outputs)
    EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output))) << output;
}

// text with a CR alone at the end of each line.
std::string crlines(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// The seven-animal pedigree with the first occurrence of from replaced by to.
std::string replaced(const std::string& from, const std::string& to) {
  std::string text = readfile(fixture("e2e/seven/ped.txt"));
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(PedigreeRun, DamagedPedigreesStopWithOneLineAndNoReport) {
  const std::string seven = readfile(fixture("e2e/seven/ped.txt"));
  const std::string failed = "Tessivondra: cannot read pedigree file 'ped.txt': ";
  struct testcase {
    const char* what;
    std::string ped;
    int status;
    std::string line;  // status 2: standard error; status 1: the message record on standard output;
                       // status 0: the warning on standard output
    bool yostra = false;
  };
  // The seven-animal pedigree as a spreadsheet may save it: UTF-16 with or without its
  // byte-order mark, or semicolons between the values with a quoted header row.
  auto utf16 = [&](const std::string& mark) {
    std::string text = mark;
    for (char ch : seven) text += std::string(1, ch) + '\0';
    return text;
  };
  std::string semicolons = seven;
  std::replace(semicolons.begin(), semicolons.end(), ' ', ';');
  const std::string pointer =
      "semicolons do not separate values (blanks, tabs or commas do): see \"A spreadsheet's export\" in the README\n";
  const std::vector<testcase> cases{
      {"letter O in an ID", replaced("4 3 -3", "4O 3 -3"), 2, failed + "record 4 (line 4) holds the unreadable value '4O'\n"},
      {"real group code", replaced("5 1 -1", "5 -1.0 -2"), 2, failed + "record 5 (line 5) holds the unreadable value '-1.0'\n"},
      {"ID above 2^31-1", replaced("4 3 -3", "3000000000 3 -3"), 2,
       failed + "record 4 (line 4) holds the animal ID '3000000000', out of the range 1 to 2147483647\n"},
      {"group code below -2^31", replaced("4 3 -3", "4 3 -3000000000"), 2,
       failed + "record 4 (line 4) holds the dam code '-3000000000', out of the range -2147483647 to 2147483647\n"},
      {"empty value", replaced("4 3 -3", "4,,-3"), 2, failed + "record 4 (line 4) holds an empty value\n"},
      {"slash in an animal ID", replaced("2 -1 -1", "2/9 -1 -1"), 2, failed + "record 2 (line 2) holds the unreadable value '2/9'\n"},
      {"slash in a dam code", replaced("5 1 -1", "5 1 -1/x"), 2, failed + "record 5 (line 5) holds the unreadable value '-1/x'\n"},
      {"control characters in an ID", replaced("4 3 -3", "4\x1b[2J\x07 3 -3"), 2,
       failed + "record 4 (line 4) holds the unreadable value '4\\x1b[2J\\x07'\n"},
      {"header line", "animal sire dam\n" + seven, 2,
       failed + "record 1 (line 1) holds the unreadable value 'animal'; a header row is not read: if line 1 is one, "
                "remove it\n"},
      {"last record cut short", replaced("7 2 4\n", "7 2\n"), 2,
       failed + "the file ends inside record 7 (line 7), after 2 of its 3 values\n"},
      {"the dam of record 5 dropped", replaced("5 1 -1\n", "5 1\n"), 2,
       failed + "record 5 (line 5) holds 2 of the 3 values a record needs\n"},
      {"the dam of record 5 on a line with a further value, two lines on", replaced("5 1 -1\n", "5\n1\n-1 9\n"), 2,
       failed + "record 5 (lines 5-6) holds 2 of the 3 values a record needs\n"},
      {"repeated animal", seven + "4 3 -3\n", 1,
       " ERROR in pedigree file ped.txt, record 8 (line 8; animal 4, sire 3, dam -3): "
       "animal 4 has an earlier record, record 4 (line 4)"},
      // Records are checked on their own over the whole file before animals are looked up.
      {"a repeated animal before a parent code 0", "1 -1 -1\n2 -1 -1\n1 -1 -1\n4 0 -1\n", 1,
       " ERROR in pedigree file ped.txt, record 4 (line 4; animal 4, sire 0, dam -1): "
       "sire 0 is neither an animal nor a base population: write an unknown parent as the negative code of its base "
       "population (-1, -2, ...) and a known one as the ID of its own record"},
      {"no record", "", 2, failed + "it holds no record\n"},
      {"blank lines alone", "\n  \r\n\t\n", 2, failed + "it holds no record\n"},
      {"saved as UTF-16", utf16("\xFF\xFE"), 2,
       failed + "it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text\n"},
      {"saved as UTF-16 without its byte-order mark", utf16(""), 2,
       failed + "record 1 (line 1) holds NUL bytes, as a file saved as UTF-16 does: save it as UTF-8 or plain text\n"},
      {"semicolons between the values", semicolons, 2,
       failed + "record 1 (line 1) holds the unreadable value '1;-1;-2'; " + pointer},
      {"semicolons and a quoted header row", "\"id\";\"sire\";\"dam\"\r\n" + semicolons, 2,
       failed + "record 1 (line 1) holds the unreadable value '\"id\";\"sire\";\"dam\"'; a header row is not read: if "
                "line 1 is one, remove it; " + pointer},
      {"a parent 0 in yostra mode", "1 8 9\n2 8 8\n3 1 2\n4 3 10\n5 1 0\n6 3 5\n7 2 4\n", 1,
       " ERROR in pedigree file ped.txt, record 5 (line 5; animal 5, sire 1, dam 0): dam 0 is below 1: in yostra mode "
       "write an unknown parent as the ID of its base population, above the largest animal ID, and a known one as the "
       "ID of its own record", true},
      {"byte-order mark", "\xEF\xBB\xBF" + seven, 0, ""},
      {"CR line ends", crlines(seven), 0, ""},
      {"blank lines around the records", "\n\n" + replaced("3 1 2\n", "3 1 2\n\n   \n") + "\n", 0, ""},
      {"a record wrapped over lines", replaced("5 1 -1\n", "5\n1\n\n-1\n"), 0,
       " WARNING: 1 of the 7 records of pedigree file 'ped.txt' is wrapped over more\n"
       " than one line, where a record needs 3 values; it is read whole; the first is\n"
       " record 5 (lines 5-8)\n"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = sevencase("pedrun", c.yostra);
    tvxtest::writefile(dir + "/ped.txt", c.ped);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    if (c.status == 0) {
      expectsevenoutputs(r, dir, c.line);
      continue;
    }
    EXPECT_EQ(r.status, c.status);
    if (c.status == 2) {
      EXPECT_EQ(r.err, c.line);
    } else {
      EXPECT_EQ(screenrecord(r.out, " ERROR"), c.line);
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(reportfiles(dir), std::vector<std::string>{});
  }
}

TEST(PedigreeRun, PedigreeThroughANamedPipeGivesTheOutputsOfTheFile) {
  const std::string dir = sevencase("pedpipe");
  const std::string text = readfile(dir + "/ped.txt");
  const std::string pipe = dir + "/ped.txt";
  fs::remove(pipe);
  const tvxtest::pipewriter writer = tvxtest::startpipewriter(pipe, text);
  auto r = tvxtest::runprogram({"seven.inp"}, dir);
  EXPECT_TRUE(tvxtest::endpipewriter(writer));
  expectsevenoutputs(r, dir);
}

TEST(PedigreeRun, ParentWithoutAnEarlierRecordSaysWhichFault) {
  // Default mode: the message record as standard output divides it, and in the fourth case
  // the record of the loop. Through a named pipe, which cannot be read again, the records
  // are named without their lines.
  const std::string sireafter = replaced("3 1 2\n", "") + "3 1 2\n";
  struct testcase {
    const char* what;
    std::string ped;
    bool piped;
    std::string lines;  // standard output from " ERROR" on
  };
  const std::vector<testcase> cases{
      {"the animal itself", replaced("5 1 -1", "5 5 -1"), false,
       " ERROR in pedigree file ped.txt, record 5 (line 5; animal 5, sire 5, dam -1):\n"
       " sire 5 is the animal itself\n"},
      {"no record", replaced("4 3 -3", "4 3 9"), false,
       " ERROR in pedigree file ped.txt, record 4 (line 4; animal 4, sire 3, dam 9): dam\n"
       " 9 has no record; give it a record of its own, with unknown parents, before its\n"
       " offspring\n"},
      {"a later record", sireafter, false,
       " ERROR in pedigree file ped.txt, record 3 (line 3; animal 4, sire 3, dam -3):\n"
       " sire 3 has its record later, record 7 (line 7); parents must come before their\n"
       " offspring: sort the file as the README shows, or use yostra mode\n"},
      {"a later record that leads back to the animal", replaced("1 -1 -2", "1 -1 7"), false,
       " ERROR in pedigree file ped.txt, record 1 (line 1; animal 1, sire -1, dam 7):\n"
       " dam 7 has its record later, record 7 (line 7), and descends from animal 1: an\n"
       " animal is its own ancestor, which no sorting of the file mends\n"
       " Animals in a loop (pedigree IDs): 1 -> 3 -> 4 -> 7 -> 1\n"},
      // The dam left out of a file of id,sire,dam,year lines: the year is read as the dam, and
      // the message sends the user to the line rather than to a missing animal.
      {"a dam left out beside a year column",
       "1,-1,-2,1990\n2,-1,-1,1990\n3,1,2,1991\n4,3,-3,1992\n5,1,1993\n6,3,5,1993\n7,2,4,1994\n", false,
       " ERROR in pedigree file ped.txt, record 5 (line 5; animal 5, sire 1, dam 1993):\n"
       " dam 1993 has no record; give it a record of its own, with unknown parents,\n"
       " before its offspring; its line holds 3 values where the others hold 4: look at\n"
       " it first for a value left out\n"},
      {"a later record, through a named pipe", sireafter, true,
       " ERROR in pedigree file ped.txt, record 3 (animal 4, sire 3, dam -3): sire 3 has\n"
       " its record later, record 7; parents must come before their offspring: sort the\n"
       " file as the README shows, or use yostra mode\n"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = sevencase("pedparent");
    fs::remove(dir + "/ped.txt");
    tvxtest::pipewriter writer;
    if (c.piped)
      writer = tvxtest::startpipewriter(dir + "/ped.txt", c.ped);
    else
      tvxtest::writefile(dir + "/ped.txt", c.ped);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    if (c.piped) {
      EXPECT_TRUE(tvxtest::endpipewriter(writer));
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(std::min(r.out.find(" ERROR"), r.out.size())), c.lines);
    EXPECT_EQ(reportfiles(dir), std::vector<std::string>{});
  }
}

const std::string ownancestorreport =
    " Assigning generation number to individuals\n"
    " ERROR: An individual is its own ancestor\n"
    " Look for parents with a later date-of-birth than its progeny\n"
    " Set to missing in all records where these animals appear as a parent\n";

TEST(PedigreeRun, OwnAncestorStopNamesTheLoopOrTheDeepestAnimal) {
  // Yostra mode, IDs 8 to 10 base populations: 3 is the sire of 4, 4 the sire of 5 and 5 the
  // dam of 3; the loop is entered through 3's sire 1, so the passes run out.
  const std::string loop = "1 8 9\n2 8 8\n3 1 5\n4 3 10\n5 4 9\n6 3 5\n7 2 4\n";
  // Default mode, a line of descent of 600 generations.
  std::string deep = "1 -1 -2\n";
  for (int i = 2; i <= 600; ++i) deep += std::to_string(i) + " " + std::to_string(i - 1) + " -1\n";
  struct testcase {
    const char* what;
    bool yostra;
    std::string ped;
    std::string found;  // the record after the report
  };
  const std::vector<testcase> cases{
      {"loop of three", true, loop, " Animals in a loop (pedigree IDs): 3 -> 4 -> 5 -> 3"},
      {"600 generations", false, deep,
       " No loop found: a line of descent is deeper than the passes allow, down to animal 600"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = sevencase("pedloop", c.yostra);
    tvxtest::writefile(dir + "/ped.txt", c.ped);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const std::size_t at = r.out.find(ownancestorreport);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string rest = r.out.substr(at + ownancestorreport.size());
    EXPECT_EQ(screenrecord(rest, " "), c.found);  // joins every line left: nothing follows it
    EXPECT_EQ(reportfiles(dir), std::vector<std::string>{});
  }
}

}  // namespace
