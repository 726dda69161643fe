// Peak memory of whole runs on instruction files whose shapes once made tables grow with a
// product of counts (the widest line times the number of lines, real fields times all
// fields, traits times COMBINE lines, integer fields times real fields) or kept every short
// name at the width of a file-name field (CVMATRIX lines, SNPFILE labels): the program's peak
// resident memory must stay within 50 times the instruction file's size plus 20 MB.
//
// Each file is the seven-animal case with the shape added, so every run ends normally.
// Sanitizer builds keep shadow memory of their own and are skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using tvxtest::readfile;
using tvxtest::writefile;

// A field or trait name with a number: prefix followed by n in five digits.
std::string numbered(const std::string& prefix, int n) {
  std::string digits = std::to_string(n);
  return prefix + std::string(5 - digits.size(), '0') + digits;
}

// The pieces of an instruction file around the seven-animal case (DATAFILE fields animal I,
// bw T, ww T; two MODEL lines bw and ww; no COMBINE lines). Each piece is whole lines.
struct shape {
  std::string name;
  std::string beforetitle;  // lines before the first section line (read, but no section's)
  std::string datafields;   // DATAFILE lines after the three of the case
  int extracolumns = 0;     // data-file columns those fields add
  std::string modellines;   // MODEL lines after the two of the case
  std::string beforeend;    // sections before END
};

std::string repeatlines(int count, const std::function<std::string(int)>& line) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += line(i) + "\n";
  return out;
}

std::vector<shape> shapes() {
  std::vector<shape> out;
  {
    shape s;
    s.name = "one line of 499 words and 50000 short lines";
    s.beforetitle = std::string(499, '(') + "\n" +
                    repeatlines(50000, [](int i) { return numbered("note ", i) + " here"; });
    out.push_back(s);
  }
  {
    shape s;
    s.name = "20000 real DATAFILE fields";
    s.datafields = repeatlines(20000, [](int i) { return numbered("f", i) + " R"; });
    s.extracolumns = 20000;
    out.push_back(s);
  }
  {
    shape s;
    s.name = "3000 traits, each in a COMBINE line";
    s.datafields = repeatlines(3000, [](int i) { return numbered("t", i) + " R"; });
    s.extracolumns = 3000;
    s.modellines = repeatlines(3000, [](int i) { return numbered("t", i) + " ~ g(animal)"; });
    s.beforeend = repeatlines(3000, [](int i) { return "COMBINE\nanimal ~ " + numbered("t", i); });
    out.push_back(s);
  }
  {
    shape s;
    s.name = "5000 integer and 5000 real DATAFILE fields";
    s.datafields = repeatlines(5000, [](int i) { return numbered("i", i) + " I"; }) +
                   repeatlines(5000, [](int i) { return numbered("r", i) + " R"; });
    s.extracolumns = 10000;
    out.push_back(s);
  }
  {
    shape s;
    s.name = "a CVMATRIX section of 300000 short lines";
    s.beforeend = "CVMATRIX\n" + repeatlines(300000, [](int) { return "a"; });
    out.push_back(s);
  }
  {
    shape s;
    s.name = "an SNPFILE section of 100000 labels";
    s.beforeend = "SNPFILE\nanimal I\n" + repeatlines(100000, [](int i) { return "snp" + std::to_string(i) + " c"; });
    out.push_back(s);
  }
  return out;
}

// Writes the instruction file of s with its data, pedigree and genotype files into dir and
// returns the instruction file's size in bytes.
std::size_t writecase(const shape& s, const std::string& dir) {
  const std::string seven = tvxtest::fixture("e2e/seven/");
  writefile(dir + "/ped.txt", readfile(seven + "ped.txt"));
  writefile(dir + "/geno.txt", readfile(seven + "geno.txt"));
  std::string data, padding;
  for (int c = 0; c < s.extracolumns; ++c) padding += " 0";
  for (const std::string& record : tvxtest::lines(readfile(seven + "data.txt"))) data += record + padding + "\n";
  writefile(dir + "/data.txt", data);

  const std::string text = s.beforetitle +
                           "TITLE memory check\n"
                           "DATAFILE data.txt !missing -99\nanimal I\nbw T\nww T\n" +
                           s.datafields +
                           "PEDFILE ped.txt\nanimal I\nsire I\ndam I\n"
                           "ERMFILE geno.txt\nanimal I\n"
                           "MODEL\nbw ~ g(animal)\nww ~ g(animal)\n" +
                           s.modellines + s.beforeend + "END\n";
  writefile(dir + "/run.inp", text);
  return text.size();
}

TEST(InstructionMemory, PeakStaysWithinFiftyTimesTheFileSize) {
  if (tvxtest::sanitizedbuild) GTEST_SKIP() << "sanitizer build";
  for (const shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    const std::string dir = tvxtest::scratchdir("instrmemory");
    const std::size_t bytes = writecase(s, dir);
    const tvxtest::runresult r = tvxtest::runprogram({"run.inp"}, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long boundkb = static_cast<long>((50 * bytes + (std::size_t{20} << 20)) / 1024);
    EXPECT_LE(r.peakkb, boundkb) << "instruction file of " << bytes << " bytes";
    EXPECT_GT(r.peakkb, 0);
  }
}

}  // namespace
