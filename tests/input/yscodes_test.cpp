// Yostra mode: the labels of the base populations with and without "ysCodes.bin".
#include <gtest/gtest.h>

#include "platform/textfmt.h"
#include "input/input.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::int32le;
using tvxtest::scratchdir;
using tvxtest::writefile;

// One effect of the solver code file: its name, its class entry, its number of levels
// and, when it has a block, the level labels.
struct effect {
  std::string name;
  std::int32_t classentry;
  std::int32_t nlevels;
  std::vector<std::string> levels;
};

std::string yscodes(const std::vector<effect>& effects) {
  std::string out = int32le(77) + int32le(static_cast<std::int32_t>(effects.size())) +
                    int32le(static_cast<std::int32_t>(effects.size()));
  for (const effect& e : effects) out += int32le(e.nlevels);
  for (const effect& e : effects) out += int32le(e.classentry);
  for (const effect& e : effects) out += fixtext(e.name, 25);
  for (const effect& e : effects)
    for (const std::string& level : e.levels) out += fixtext(level, 25);
  return out;
}

// Yostra pedigree of 3 animals; IDs 4, 5 and 6 are base populations 1 to 3, and no record
// names 5.
const std::string pedigree = "1 4 6\n2 4 1\n3 1 2\n";

// Reads the pedigree in dir, then the labels there, with "animal" as the first PEDFILE
// field or with none; gives what the label reader wrote, followed on a normal end by the
// labels in brackets, one a line.
tvxtest::stageresult labelsrun(const std::string& dir, bool pedfields) {
  writefile(dir + "/ped.txt", pedigree);
  tvxtest::pedresult ped = tvxtest::readpedigreeat(dir + "/ped.txt", true);
  auto r = tvxtest::runinprocess(
      [&] { readbasepoplabels(pedfields ? "animal" : "", ped.individuals.n, ped.basepop); }, dir);
  if (r.status == 0)
    for (const std::string& label : ped.basepop.label) r.out += "[" + label + "]\n";
  return r;
}

std::string coded(std::int32_t id) { return "[" + fixtext(inttext(id, 12), 25) + "]\n"; }

TEST(SolverCodes, WithoutTheFileTheIdsAreTheLabels) {
  std::string dir = scratchdir("nocodes");
  auto r = labelsrun(dir, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "  File with original labels of genetic groups not found. Coded labels will be\n"
            " used for reports.\n" +
                coded(4) + coded(0) + coded(6));
  EXPECT_EQ(coded(5001), "[        5001             ]\n");
}

TEST(SolverCodes, TheLastEffectNamedLikeThePedigreeFieldGivesTheLabels) {
  const std::string found = "  File with original labels of genetic groups found. \n";
  const effect herd{"herd", 1, 2, {"H1", "H2"}};
  const effect noblock{"dam", 0, 7, {}};  // no block: the blocks after it still line up
  const effect animal{"animal", 3, 6, {"a1", "a2", "a3", "GROUP_A", "B234567890123456789012345", "GROUP_C"}};
  const effect capital{"Animal", 4, 5, {"x1", "x2", "x3", "WRONG", "WRONG"}};  // letter case counts
  const effect shortblock{"animal", 5, 4, {"a1", "a2", "a3", "LAST_A"}};
  struct testcase {
    const char* what;
    std::vector<effect> effects;
    bool pedfields;
    std::string labels;
  };
  const testcase cases[] = {
      {"matching block", {herd, noblock, animal, capital}, true,
       "[ GROUP_A                 ]\n[ B23456789012345678901234]\n[ GROUP_C                 ]\n"},
      {"a later block shorter than records plus base populations", {herd, noblock, animal, capital, shortblock},
       true, "[ LAST_A                  ]\n" + coded(0) + coded(6)},
      {"no block matches", {herd, noblock, capital}, true, "[" + std::string(25, ' ') + "]\n" +
                                                             "[" + std::string(25, ' ') + "]\n" +
                                                             "[" + std::string(25, ' ') + "]\n"},
      {"no PEDFILE field matches nothing", {herd, animal}, false, "[" + std::string(25, ' ') + "]\n" +
                                                                   "[" + std::string(25, ' ') + "]\n" +
                                                                   "[" + std::string(25, ' ') + "]\n"},
  };
  for (const auto& c : cases) {
    std::string dir = scratchdir("codes");
    writefile(dir + "/ysCodes.bin", yscodes(c.effects));
    auto r = labelsrun(dir, c.pedfields);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, found + c.labels) << c.what;
  }
}

TEST(SolverCodes, MalformedOrShortFilesAreInputOutputFailures) {
  const effect animal{"animal", 1, 6, {"a1", "a2", "a3", "G1", "G2", "G3"}};
  const std::string good = yscodes({animal});
  struct testcase {
    const char* what;
    std::string file;
    std::string err;
    bool pedfields = true;
  };
  const std::string malformed = "Tessivondra: malformed solver code file 'ysCodes.bin'\n";
  const std::string early = "Tessivondra: cannot read solver code file 'ysCodes.bin': the file ends early\n";
  const testcase cases[] = {
      {"negative number of effects", int32le(0) + int32le(-1) + int32le(0), malformed},
      {"fewer classes than effects", int32le(0) + int32le(2) + int32le(1), malformed},
      {"negative number of levels", int32le(0) + int32le(1) + int32le(1) + int32le(-6), malformed},
      {"block cut short", good.substr(0, good.size() - 10), early},
      {"header cut short", good.substr(0, 6), early},
      {"a count far beyond the file", int32le(0) + int32le(2000000000) + int32le(2000000000) + int32le(3), early},
      {"read to the end of its blocks also when no effect can match", good.substr(0, good.size() - 10), early, false},
  };
  for (const auto& c : cases) {
    std::string dir = scratchdir("badcodes");
    writefile(dir + "/ysCodes.bin", c.file);
    auto r = labelsrun(dir, c.pedfields);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.kind, stopkind::iofailure) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

}  // namespace
}  // namespace tvx
