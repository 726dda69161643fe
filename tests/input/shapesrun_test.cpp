// Files that look unlike themselves, through the whole program on the seven-animal case: a
// line that holds another number of values than the file's others, and in the data file a
// line with values past a record's last, draws one warning per file, on the screen after the
// file's own lines and in the warning file, and the run goes on with every report as the
// clean file gives it; a pedigree or genotype file whose every line holds the same number of
// values, extra columns included, draws none. When the run stops for want of a record the
// damage dropped, the warning comes first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/run.h"

namespace {

using tvxtest::fixture;
using tvxtest::readfile;

// Takes out of out the warning records that follow the first occurrence of after, up to the
// next empty line, and gives them; nothing when no warning stands there.
std::string takewarnings(std::string& out, const std::string& after) {
  const std::size_t at = out.find(after);
  if (at == std::string::npos) return "<not found: " + after + ">";
  const std::size_t blank = out.find("\n\n", at);
  const std::size_t begin = out.find("\n WARNING:", at);
  if (begin == std::string::npos || begin > blank) return "";
  const std::string taken = out.substr(begin + 1, blank - begin);
  out.erase(begin + 1, blank - begin);
  return taken;
}

TEST(ShapesRun, LinesUnlikeTheOthersAreToldAndChangeNoReport) {
  struct testcase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // written over the inputs
    std::string ermline;   // in place of "ERMFILE geno.txt", or empty
    std::string after;     // what the warning follows on standard output
    std::string warning;   // joined without blanks and line ends; empty: none
  };
  const std::string seveninp = readfile(fixture("e2e/seven/seven.inp"));
  const std::string pedblock = "number of pedigree records            7\n";
  const std::string genoblock = "* Reading genotype file ...";
  const std::string datablock = "* Reading data file ...";
  const std::string notread =
      "are not read (a decimal comma, a blank inside a value, or a column the DATAFILE section does not list)";
  const std::vector<testcase> cases = {
      {"a value past the record on one line of the data file",
       {{"data.txt", "1 10.5 -99\n2 11.0 -99\n3 9.5 -99 7\n4 12.0 -99\n5 -99 -99\n6 10.0 -99\n7 -99 -99\n"}}, "", datablock,
       "WARNING: 1 of the 7 records of data file 'data.txt' stands on a line of 4 values, where a record needs 3; "
       "the values past a record's 3rd " + notread + "; it is record 3 (line 3)"},
      {"the same with CR LF line ends",
       {{"data.txt", "1 10.5 -99\r\n2 11.0 -99\r\n3 9.5 -99 7\r\n4 12.0 -99\r\n5 -99 -99\r\n6 10.0 -99\r\n7 -99 -99\r\n"}},
       "", datablock,
       "WARNING: 1 of the 7 records of data file 'data.txt' stands on a line of 4 values, where a record needs 3; "
       "the values past a record's 3rd " + notread + "; it is record 3 (line 3)"},
      {"a column of the data file that the DATAFILE section does not list, on every line",
       {{"data.txt", "1 10.5 -99 H1\n2 11.0 -99 H1\n3 9.5 -99 H2\n4 12.0 -99 H2\n5 -99 -99 H1\n6 10.0 -99 H3\n"
                     "7 -99 -99 H3\n"}},
       "", datablock,
       "WARNING: the 7 records of data file 'data.txt' stand on lines of 4 values, where a record needs 3; the "
       "values past a record's 3rd " + notread + "; the first is record 1 (line 1)"},
      {"decimal commas in the last column of most lines of the data file, with CR line ends",
       {{"data.txt", "1 10.5 -99,0\r2 11.0 -99,0\r3 9.5 -99\r4 12.0 -99,0\r5 -99 -99\r6 10.0 -99,0\r7 -99 -99\r"}},
       "", datablock,
       "WARNING: 4 of the 7 records of data file 'data.txt' stand on lines of 4 values, where a record needs 3; the "
       "values past a record's 3rd " + notread + "; the first is record 1 (line 1)"},
      {"exactly the declared columns of the data file, with blanks after them",
       {{"data.txt", "1 10.5 -99 \n2 11.0 -99\t\n3 9.5 -99\n4 12.0 -99  \n5 -99 -99\n6 10.0 -99 \n7 -99 -99\n"}}, "",
       datablock, ""},
      {"a birth year on two lines of the pedigree",
       {{"ped.txt", "1 -1 -2\n2 -1 -1\n3 1 2\n4 3 -3 2001\n5 1 -1\n6 3 5 2003\n7 2 4\n"}}, "", pedblock,
       "WARNING: 2 of the 7 records of pedigree file 'ped.txt' stand on lines of 4 values, where the others' lines "
       "hold 3 and a record needs 3; the values past a record's last are not read; the first is record 4 (line 4)"},
      {"a birth year on every line of the pedigree",
       {{"ped.txt", "1 -1 -2 1999\n2 -1 -1 1999\n3 1 2 2000\n4 3 -3 2001\n5 1 -1 2001\n6 3 5 2003\n7 2 4 2003\n"}}, "",
       pedblock, ""},
      {"a plain genotype list with a second value on one line", {{"geno.txt", "1\n3\n5 2001\n6\n"}}, "", genoblock,
       "WARNING: 1 of the 4 records of genotype file 'geno.txt' (read as the plain text form: its name holds "
       "neither '_tri' nor 'stream') stands on a line of 2 values, where the others' lines hold 1 and a record needs "
       "1; the values past a record's last are not read; the first is record 3 (line 3)"},
      {"a counted genotype file with a value past its last ID", {{"geno_tri.txt", "4 0\n1\n3\n5\n6 9\n"}},
       "ERMFILE geno_tri.txt", genoblock,
       "WARNING: 1 of the 4 lines of IDs of genotype file 'geno_tri.txt' (read as the counted text form: its name "
       "holds '_tri') holds 2 values, where the others hold 1; the values past the last counted ID are not read; the "
       "first is line 5"},
      {"a counted genotype list wrapped to a width, that ends at its count", {{"geno_tri.txt", "4 0\n1\n3 5\n6\n"}},
       "ERMFILE geno_tri.txt", genoblock, ""},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tvxtest::sevenfolder("shapesrun");
    for (const auto& [name, text] : c.files) tvxtest::writefile(dir + "/" + name, text);
    if (!c.ermline.empty()) {
      std::string inp = seveninp;
      inp.replace(inp.find("ERMFILE geno.txt"), 16, c.ermline);
      tvxtest::writefile(dir + "/seven.inp", inp);
    }
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string out = r.out;
    const std::string warning = takewarnings(out, c.after);
    EXPECT_EQ(tvxtest::withoutblanks(warning), tvxtest::withoutblanks(c.warning)) << warning;
    for (const std::string& line : tvxtest::lines(warning)) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(readfile(dir + "/fort.9"), c.warning.empty() ? "<missing>" : warning);
    EXPECT_EQ(out, readfile(fixture("e2e/seven/expected/stdout.txt")));
    for (const char* output : tvxtest::runfiles)
      EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output))) << output;
  }
}

TEST(ShapesRun, WarningComesBeforeTheStopItExplains) {
  // Records 4 and 5 of the pedigree on one line: record 5 is not read, and the run stops for
  // want of it, in yostra mode in the first pedigree step, in the default mode in the second.
  struct testcase {
    const char* what;
    bool yostra;
    std::string pedigree;
    std::string error;  // how the record after the warning begins
  };
  const testcase cases[] = {
      {"yostra mode", true, "1 8 9\n2 8 8\n3 1 2\n4 3 10 5 1 8\n6 3 5\n7 2 4\n",
       "ERROR in pedigree file ped.txt, record 6 (line 6; animal 7, sire 2, dam 4): animal 7 is above the number of "
       "records 6"},
      {"default mode", false, "1 -1 -2\n2 -1 -1\n3 1 2\n4 3 -3 5 1 -1\n6 3 5\n7 2 4\n",
       "ERROR in pedigree file ped.txt, record 5 (line 5; animal 6, sire 3, dam 5): dam 5 has no record"},
  };
  const std::string warning =
      " WARNING: 1 of the 6 records of pedigree file 'ped.txt' stands on a line of 6 values, where the others' lines "
      "hold 3 and a record needs 3; the values past a record's last are not read; the first is record 4 (line 4)";
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tvxtest::sevenfolder("shapesstop");
    tvxtest::writefile(dir + "/ped.txt", c.pedigree);
    if (c.yostra) {
      std::string inp = readfile(dir + "/seven.inp");
      inp.replace(inp.find("PEDFILE ped.txt"), 15, "PEDFILE ped.txt !yostra");
      tvxtest::writefile(dir + "/seven.inp", inp);
    }
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string out = tvxtest::withoutblanks(r.out);
    const std::size_t warned = out.find(tvxtest::withoutblanks(warning));
    ASSERT_NE(warned, std::string::npos) << r.out;
    EXPECT_EQ(out.find(tvxtest::withoutblanks(c.error), warned), warned + tvxtest::withoutblanks(warning).size())
        << r.out;
    const std::string warned9 = readfile(dir + "/fort.9");
    EXPECT_EQ(tvxtest::withoutblanks(warned9), tvxtest::withoutblanks(warning)) << warned9;
    EXPECT_EQ(readfile(dir + "/TVX_DescriptiveStats.log"), "<missing>");
  }
}

}  // namespace
