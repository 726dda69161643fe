// The genotype and data files as a user meets them, through the whole program on the
// seven-animal case: a faulty genotype file stops with one line that names the file, the
// form it was read in and why, and leaves no report; IDs without a pedigree record are
// passed over with one warning per file, on the screen and in the warning file, and the
// outputs stay those of the files without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::fixture;
using tvxtest::readfile;

// A scratch folder with the inputs of the seven-animal case, the line "ERMFILE geno.txt" of
// its instruction file replaced by ermline.
std::string genotypecase(const std::string& name, const std::string& ermline) {
  const std::string dir = tvxtest::sevenfolder(name);
  std::string inp = readfile(dir + "/seven.inp");
  inp.replace(inp.find("ERMFILE geno.txt"), 16, ermline);
  tvxtest::writefile(dir + "/seven.inp", inp);
  return dir;
}

// The names of the files in dir that only a run writes: the reports (TVX_*) and fort.9.
std::vector<std::string> runwritten(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("TVX_", 0) == 0 || name == "fort.9") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GenotypeRun, FaultyGenotypeFilesStopWithOneLineThatNamesTheForm) {
  struct testcase {
    const char* what;
    std::string ermline;                                // in place of "ERMFILE geno.txt"
    std::vector<std::pair<std::string, std::string>> files;  // written beside the inputs
    std::string err;                                    // after "Tessivondra: "
  };
  const std::vector<testcase> cases = {
      {"a plain list named like the counted text form", "ERMFILE geno_list_tri.txt",
       {{"geno_list_tri.txt", "1\n3\n5\n6\n"}},
       "cannot read genotype file 'geno_list_tri.txt' (read as the counted text form: its name holds '_tri'): its "
       "first line holds one value ('1'), not the number of IDs and the second number the counted form begins with"},
      {"an ID outside 32 bits", "ERMFILE geno.txt", {{"geno.txt", "1\n3\n5000000000\n6\n"}},
       "cannot read genotype file 'geno.txt' (read as the plain text form: its name holds neither '_tri' nor "
       "'stream'): record 3 (line 3) holds the ID '5000000000', out of the range 1 to 2147483647"},
      {"a counted binary file that is not there", "ERMFILE geno_stream.bin", {},
       "cannot open genotype file 'geno_stream.bin' (read as the counted binary form: its name holds 'stream'): No "
       "such file or directory"},
      {"a count of IDs below zero", "ERMFILE geno_tri.txt", {{"geno_tri.txt", "-4 0\n1\n3\n5\n6\n"}},
       "cannot read genotype file 'geno_tri.txt' (read as the counted text form: its name holds '_tri'): record 1 "
       "(line 1) holds the number of IDs '-4', out of the range 0 to 2147483647"},
      {"an unreadable ID on a later line of a counted list", "ERMFILE geno_tri.txt",
       {{"geno_tri.txt", "4 0\n1 3\n\n5 6x\n"}},
       "cannot read genotype file 'geno_tri.txt' (read as the counted text form: its name holds '_tri'): record 2 "
       "(line 4) holds the unreadable value '6x'"},
      {"IDs on the line of the count", "ERMFILE geno_tri.txt", {{"geno_tri.txt", "4 0 1 3 5 6\n"}},
       "cannot read genotype file 'geno_tri.txt' (read as the counted text form: its name holds '_tri'): it ends "
       "after 0 of its 4 IDs; the IDs begin on the line after the two numbers, and the 4 values after them on the "
       "first line are not read"},
      {"a plain list saved as UTF-16", "ERMFILE geno.txt", {{"geno.txt", std::string("\xFF\xFE" "1\0\n\0" "3\0\n\0", 10)}},
       "cannot read genotype file 'geno.txt' (read as the plain text form: its name holds neither '_tri' nor "
       "'stream'): it begins with a UTF-16 byte-order mark: save it as UTF-8 or plain text"},
      {"a PLINK family file with a header line", "ERMFILE chip.bed !construct", {{"chip.fam", "FID IID\n1 1\n"}},
       "cannot read genotype file 'chip.fam' (read as the PLINK family form: !construct is used): record 1 (line 1) holds the "
       "unreadable value 'FID'; a header row is not read: if line 1 is one, remove it"},
  };
  for (const testcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = genotypecase("genorun", c.ermline);
    for (const auto& [name, text] : c.files) tvxtest::writefile(dir + "/" + name, text);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Tessivondra: " + c.err + "\n");
    const std::string block = "\n * Reading genotype file ...\n **************************************\n";
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), block.size())), block);
    EXPECT_EQ(runwritten(dir), std::vector<std::string>{});
  }
}

TEST(GenotypeRun, IdsWithoutAPedigreeRecordDrawOneWarningPerFile) {
  const std::string dir = genotypecase("passedrun", "ERMFILE geno.txt");
  tvxtest::writefile(dir + "/geno.txt", "1\n3\n99\n5\n6\n-5\n");
  tvxtest::writefile(dir + "/data.txt", readfile(dir + "/data.txt") + "50 10 -99\n0 10 -99\n");
  auto r = tvxtest::runprogram({"seven.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::string genowarning =
      " WARNING: 2 of the 6 IDs of genotype file 'geno.txt' (read as the plain text form: its name holds neither "
      "'_tri' nor 'stream') have no pedigree record and are passed over; the first is 99";
  const std::string datawarning =
      " WARNING: 1 of the 8 IDs of data file 'data.txt' has no pedigree record and is passed over; it is 50";
  std::string out = r.out;
  const std::string geno = tvxtest::takeafterblock(out, "* Reading genotype file ...");
  const std::string data = tvxtest::takeafterblock(out, "* Reading data file ...");
  EXPECT_EQ(tvxtest::withoutblanks(geno), tvxtest::withoutblanks(genowarning)) << geno;
  EXPECT_EQ(tvxtest::withoutblanks(data), tvxtest::withoutblanks(datawarning)) << data;
  for (const std::string& record : {geno, data})
    for (const std::string& line : tvxtest::lines(record)) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(readfile(dir + "/fort.9"), geno + data);

  // Passed over, those IDs change nothing else.
  EXPECT_EQ(out, readfile(fixture("e2e/seven/expected/stdout.txt")));
  for (const char* output : tvxtest::runfiles)
    EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output))) << output;
}

}  // namespace
