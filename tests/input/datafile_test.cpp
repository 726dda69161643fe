// The presence flags from the data file.
#include <gtest/gtest.h>

#include <set>

#include "driver/textfmt.h"
#include "input/input.h"
#include "input/instrbuild.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::fixture;
using tvxtest::runchild;
using tvxtest::scratchdir;
using tvxtest::writefile;

// Codes: 1 animal_bw, 2 dam_bw, 3 animal_ww. Columns: animal 1, dam 2, herd 3, bw 4, ww 5.
std::vector<std::string> instructions(const std::string& missing) {
  std::vector<std::string> lines = {"DATAFILE data.txt", "animal I", "dam I", "herd A", "bw T", "ww T", "MODEL",
                                    "bw ~ herd random g(animal dam)", "ww ~ herd random g(animal)", "END"};
  if (!missing.empty()) lines.push_back("OPTION missing " + missing);
  return lines;
}

// Reads the model, the pedigree fixture and the data file named name (in the working
// directory or a path); gives the flags set as "ID:code".
std::set<std::string> presenceflags(const std::string& name, const std::string& missing) {
  qvlinstrfile instrfile;
  arguments qvlarg;
  tvxtest::buildinstructions(instructions(missing), instrfile, qvlarg);
  readmissingvalue("run.inp", instrfile, qvlarg);
  typeefftrait efftrait;
  readmodel(instrfile, qvlarg, efftrait);
  tvxtest::pedresult ped = tvxtest::readpedigreeat(fixture("input/ped.txt"), false, efftrait.nefftr);
  datfile.namefile = fixtext(name, 200);
  readdatafile(datfile, individuals, efftrait, ped.origid2code);
  std::set<std::string> flags;
  for (std::int32_t i = 1; i <= individuals.n; ++i)
    for (std::int32_t c = 1; c <= efftrait.nefftr; ++c)
      if (individuals.effecttrait[etindex(individuals, i, c)] != 0)
        flags.insert(std::to_string(individuals.orig[i]) + ":" + std::to_string(c));
  return flags;
}

TEST(DataFile, PresenceFlags) {
  struct testcase {
    const char* what;
    std::string missing, data;
    std::set<std::string> flags;
  };
  const testcase cases[] = {
      {"both genetic effects of a record; 0 is missing by default", "", "11 12 h1 5.2 0\n", {"11:1", "12:2"}},
      {"a value within 1.0E-6 of the code is missing", "", "11 0 h 0.0000001 -1e-7\n", {}},
      {"1.0E-6 itself is not, in 32-bit reals", "", "11 0 h 0.000001 0\n", {"11:1"}},
      {"code -99: -99 missing, -98.9 not", "-99", "13 0 h 3 -99\n14 0 h -98.9 -99.0\n", {"13:1", "14:1"}},
      {"ID 0: nothing, and its trait values are not read", "", "0 0 h NA NA\n11 0 h 1 2\n", {"11:1", "11:3"}},
      {"flags are only set, never cleared", "", "11 0 h 1 2\n11 0 h 0 0\n", {"11:1", "11:3"}},
      {"record over two lines, values after the last field ignored", "", "11 12\nh 1 2 99 99\n13 0 h 1 0\n",
       {"11:1", "11:3", "12:2", "13:1"}},
      {"last record cut short by the end of the file", "", "11 0 h 1 1\n13 0 h", {"11:1", "11:3"}},
      {"IDs without a pedigree record or out of range pass", "", "5000 -3 h 1 1\n2147483647 0 h 1 1\n", {}},
      {"commas and CR LF", "", "11,12,h,1,0\r\n", {"11:1", "12:2"}},
      {"empty file", "", "", {}},
      {"a long value is read whole, not cut at 25 characters", "1",
       "11 0 h 1.00000000000000000000000E+05 1\n000000000000000000000000013 0 h 5 5\n", {"11:1", "13:1", "13:3"}},
  };
  std::string dir = scratchdir("data");
  for (const auto& c : cases) {
    writefile(dir + "/data.txt", c.data);
    EXPECT_EQ(presenceflags(dir + "/data.txt", c.missing), c.flags) << c.what;
  }
}

TEST(DataFile, UnreadableValuesAreInputOutputFailures) {
  struct testcase {
    std::string data, err;
  };
  const testcase cases[] = {
      {"animal dam herd bw ww\n11 0 h 1 1\n", "record 1 holds the unreadable value 'animal' in column 1"},
      {"11 0 h 1 1\n12.5 0 h 1 1\n", "record 2 holds the unreadable value '12.5' in column 1"},
      {"11 0 h NaN 1\n", "record 1 holds the unreadable value 'NaN' in column 4"},
      {"11 0 h 1 Inf\n", "record 1 holds the unreadable value 'Inf' in column 5"},
      {"11,0,h,,1\n", "record 1 holds the unreadable value '' in column 4"},
      {"5000 0 h 1 x\n", "record 1 holds the unreadable value 'x' in column 5"},
      {"11 0 h / 1\n", "record 1 holds the unreadable value '/' in column 4"},
  };
  std::string dir = scratchdir("datafail");
  for (const auto& c : cases) {
    writefile(dir + "/data.txt", c.data);
    auto r = runchild([] { presenceflags("data.txt", ""); }, dir);
    EXPECT_EQ(r.status, 2) << c.data;
    EXPECT_EQ(r.err, "Tessivondra: cannot read data file 'data.txt': " + c.err + "\n");
  }
}

TEST(DataFile, MissingOrUnnamedFileIsAnInputOutputFailure) {
  std::string dir = scratchdir("nodata");
  auto missing = runchild([] { presenceflags("none.txt", ""); }, dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "Tessivondra: cannot open data file 'none.txt': No such file or directory\n");
  auto unnamed = runchild([] { presenceflags(std::string(200, '\0'), ""); }, dir);
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_EQ(unnamed.err, "Tessivondra: no data file name given\n");
}

}  // namespace
}  // namespace tvx
