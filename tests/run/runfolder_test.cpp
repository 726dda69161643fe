// What a run leaves in its folder however it ends, and what it does with too little memory:
// the seven-animal case run whole, with a standard stream closed, with a report write beyond
// the file-size limit, after an earlier run; a yostra pedigree with a stray parent ID.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "reports/reports.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::fileexists;
using tvxtest::fixture;
using tvxtest::readfile;

using tvxtest::runfiles;
using tvxtest::sevenfolder;

std::string expected(const std::string& output) { return readfile(fixture("e2e/seven/expected/" + output)); }

// Names of the files in dir that are not inputs of the seven-animal case.
std::set<std::string> written(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  for (const char* input : tvxtest::seveninputs) names.erase(input);
  return names;
}

TEST(RunFolder, ClosedStandardStreamChangesNoOutput) {
  for (int fd : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
    const std::string dir = sevenfolder("closed");
    tvxtest::runoptions options;
    options.closed = {fd};
    auto r = tvxtest::runprogramwith({"seven.inp"}, dir, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, fd == 1 ? "" : expected("stdout.txt"));
    for (const char* output : runfiles) EXPECT_EQ(readfile(dir + "/" + output), expected(output)) << output;
    EXPECT_EQ(written(dir), std::set<std::string>(std::begin(runfiles), std::end(runfiles)));
  }
}

TEST(RunFolder, ReportWriteBeyondTheFileSizeLimitFailsAndLeavesNoFile) {
  // The auto-similarity report (14 kB) is the first file to pass a limit of 12 kB; the run
  // log, the screen and the descriptive statistics stay below it. Started with the signal of
  // such a write at its default action (which ends a process) or ignored, the run ends the
  // same way: the write fails and no file is left under the report's name or its ".tmp" name.
  for (bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "signal at its default action" : "signal ignored");
    const std::string dir = sevenfolder("fsize");
    tvxtest::runoptions options;
    options.filesizelimit = 12000;
    options.filesizesignal = signal;
    auto r = tvxtest::runprogramwith({"seven.inp"}, dir, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Tessivondra: cannot write auto-similarity report 'TVX_AutoSimilarity.log': File too large\n");
    EXPECT_EQ(readfile(dir + "/TVX_DescriptiveStats.log"), expected("TVX_DescriptiveStats.log"));
    EXPECT_EQ(written(dir), (std::set<std::string>{"Tessivondra.log", "TVX_DescriptiveStats.log"}));
  }
}

TEST(RunFolder, StoppedRunLeavesNoEarlierReport) {
  struct tcase {
    std::string what;
    void (*spoil)(const std::string& dir);
    int status;
  };
  const tcase cases[] = {
      {"input error", [](const std::string& dir) { tvxtest::writefile(dir + "/seven.inp", "TITLE none\nEND\n"); }, 1},
      {"missing pedigree file", [](const std::string& dir) { fs::remove(dir + "/ped.txt"); }, 2},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = sevenfolder("rerun");
    ASSERT_EQ(tvxtest::runprogram({"seven.inp"}, dir).status, 0);
    c.spoil(dir);
    auto r = tvxtest::runprogram({"seven.inp"}, dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(written(dir), std::set<std::string>{"Tessivondra.log"});
    EXPECT_NE(readfile(dir + "/Tessivondra.log"), expected("Tessivondra.log"));
  }
}

// A yostra pedigree of one animal whose parent ID lies far above it: every ID between them
// is a base population.
std::string strayidfolder(std::int32_t parent) {
  const std::string dir = tvxtest::scratchdir("strayid");
  tvxtest::writefile(dir + "/run.inp",
                     "DATAFILE data.txt\nanimal I\nbw T\nPEDFILE ped.txt !yostra\nanimal I\nsire I\ndam I\n"
                     "ERMFILE geno.txt\nanimal I\nMODEL\nbw ~ g(animal)\nEND\n");
  const std::string p = std::to_string(parent);
  tvxtest::writefile(dir + "/ped.txt", "1 " + p + " " + p + "\n");
  tvxtest::writefile(dir + "/data.txt", "1 3.5\n");
  tvxtest::writefile(dir + "/geno.txt", "1\n");
  return dir;
}

TEST(RunFolder, TooManyBasePopulationsStopBeforeTheAnalyses) {
  const double physical = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  if (tvx::autosimbytes(60000, 1) <= physical) GTEST_SKIP() << "this machine holds the auto-similarity tables";
  const std::string dir = strayidfolder(60001);
  auto r = tvxtest::runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: cannot allocate memory for auto-similarity of 60000 base populations (28.8 GB)\n");
  EXPECT_NE(r.out.find("* Reading pedigree file ..."), std::string::npos);
  EXPECT_EQ(r.out.find("* Reading genotype file ..."), std::string::npos);
  EXPECT_LT(r.peakkb, 100 * 1024);
}

TEST(RunFolder, TooManyBasePopulationsStopBeforeTheirTablesAreMade) {
  // Twenty million base populations: no machine holds their auto-similarity tables, and
  // their labels alone would take more than a gigabyte, which the run must not fill before
  // it stops.
  const std::string dir = strayidfolder(20000001);
  auto r = tvxtest::runprogram({"run.inp"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("Tessivondra: cannot allocate memory for auto-similarity of 20000000 base populations (", 0), 0u)
      << r.err;
  EXPECT_NE(r.out.find("  InitialiseBasePop: number of base populations     20000000\n"), std::string::npos);
  EXPECT_LT(r.peakkb, 100 * 1024);
}

TEST(RunFolder, FailedAllocationNamesItsTable) {
  // An address-space limit makes the 100 MB auto-similarity matrix fail; the sanitizers'
  // allocator ends the process on such a failure instead of reporting it.
  if (tvxtest::sanitizedbuild) GTEST_SKIP() << "sanitizer build";
  const std::string dir = strayidfolder(5001);
  tvxtest::runoptions options;
  options.addresslimit = 64 << 20;
  auto r = tvxtest::runprogramwith({"run.inp"}, dir, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Tessivondra: cannot allocate memory for the auto-similarity analyses\n");
  EXPECT_FALSE(fileexists(dir + "/TVX_AutoSimilarity.log"));
}

}  // namespace
