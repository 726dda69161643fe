// The README's own examples, run as its reader would run them: the annotated instruction file
// with its pedigree, data and genotype files; the genotype file in each of its forms, which
// must give the outputs of the plain list since every form names the same animals; the
// command that sorts a pedigree; and the command that puts a spreadsheet's export right.
// Everything comes out of README.md itself: a line "<!-- readme-test: NAME -->" marks the
// fenced block that follows it as NAME. A NAME without blanks is a file of the example
// (geno_stream.bin is shown as the od listing of its integers); "ERMFILE lines", "SNPFILE
// section", "sort command" and "export command" are what their names say.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using texts = std::map<std::string, std::string>;

// The marked blocks of README.md by name.
texts readmeblocks() {
  const std::string marker = "<!-- readme-test: ";
  const std::vector<std::string> lines = tvxtest::lines(tvxtest::readfile(TVX_README));
  texts blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(marker, 0) != 0) continue;
    const std::string name = lines[i].substr(marker.size(), lines[i].find(" -->") - marker.size());
    EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].rfind("```", 0) == 0)
        << "README.md line " << i + 1 << ": the marker of " << name << " is not followed by a fenced block";
    std::string text;
    std::size_t j = i + 2;
    for (; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) text += lines[j] + "\n";
    EXPECT_LT(j, lines.size()) << "README.md: the block of " << name << " is not closed";
    EXPECT_FALSE(blocks.count(name)) << "README.md: two blocks named " << name;
    blocks[name] = text;
    i = j;
  }
  return blocks;
}

// The whole numbers in text, in order.
std::vector<long long> numbersin(const std::string& text) {
  std::istringstream in(text);
  std::vector<long long> out;
  for (long long v; in >> v;) out.push_back(v);
  return out;
}

// The bytes of the counted binary genotype file that block shows: the numbers of its od
// listing as 32-bit little-endian integers. The perl command above the listing must write
// the same numbers.
std::string binaryfile(const std::string& block) {
  std::string listing, written;
  for (const std::string& line : tvxtest::lines(block)) {
    if (line.rfind("$ ", 0) != 0)
      listing += line + "\n";
    else if (auto at = line.find("pack \"l<*\","); at != std::string::npos)
      written = line.substr(at + 11, line.find('\'', at) - at - 11);
  }
  const std::vector<long long> values = numbersin(listing);
  std::string separated = written;
  for (char& c : separated)
    if (c == ',') c = ' ';
  EXPECT_EQ(numbersin(separated), values) << "the perl command and the od listing show different numbers";
  std::string bytes;
  for (long long v : values) bytes += tvxtest::int32le(static_cast<std::int32_t>(v));
  return bytes;
}

// The example's files: every block whose name has no blank.
texts examplefiles(const texts& blocks) {
  texts files;
  for (const auto& [name, text] : blocks) {
    if (name.find(' ') != std::string::npos) continue;
    files[name] = name.ends_with(".bin") ? binaryfile(text) : text;
  }
  return files;
}

using tvxtest::runoutputs;

// Runs the program on the instruction file inp in a new folder that holds files.
runoutputs runexample(const texts& files, const std::string& inp) {
  const std::string dir = tvxtest::scratchdir("readme");
  std::set<std::string> given;
  for (const auto& [name, text] : files) {
    tvxtest::writefile(dir + "/" + name, text);
    given.insert(name);
  }
  tvxtest::writefile(dir + "/run.inp", inp);
  return tvxtest::runandcollect({"run.inp"}, dir, given);
}

// The first word of line, lower-cased.
std::string firstword(const std::string& line) {
  std::string word;
  std::istringstream(line) >> word;
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// inp with its ERMFILE line replaced by replacement, or, with wholesection, that line and the
// content lines under it.
std::string withgenotypeline(const std::string& inp, const std::string& replacement, bool wholesection) {
  const std::set<std::string> sections = {"title", "datafile", "pedfile", "ermfile", "snpfile", "model", "end"};
  std::string out;
  bool insection = false;
  int replaced = 0;
  for (const std::string& line : tvxtest::lines(inp)) {
    const std::string first = firstword(line);
    if (sections.count(first)) insection = false;
    if (first == "ermfile") {
      out += replacement;
      ++replaced;
      insection = wholesection;
      continue;
    }
    if (!insection) out += line + "\n";
  }
  EXPECT_EQ(replaced, 1) << "the instruction file of the README has one ERMFILE line";
  return out;
}

class ReadmeExample : public testing::Test {
 protected:
  void SetUp() override {
    blocks = readmeblocks();
    for (const char* name : {"run.inp", "ERMFILE lines", "SNPFILE section", "sort command"})
      ASSERT_TRUE(blocks.count(name)) << "README.md has no block marked " << name;
    files = examplefiles(blocks);
    inp = blocks.at("run.inp");
  }
  texts blocks, files;
  std::string inp;
};

TEST_F(ReadmeExample, InstructionFileRunsCleanly) {
  runoutputs r = runexample(files, inp);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  std::set<std::string> written;
  for (const auto& [name, text] : r.written) written.insert(name);
  EXPECT_EQ(written, (std::set<std::string>{"Tessivondra.log", "TVX_DescriptiveStats.log", "TVX_AutoSimilarity.log",
                                            "TVX_WeightedNrGenerations.log", "TVX_EquivalentNrBaseIndiv"}));
}

// Every form names the same three animals, so every one gives the files of the plain list that
// the instruction file reads; a form read as another gives other animals or a failure. Each
// genotype example is read by one of the lines.
TEST_F(ReadmeExample, EveryGenotypeFormGivesTheSameReports) {
  const runoutputs plain = runexample(files, inp);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;

  std::vector<std::string> variants;
  for (const std::string& line : tvxtest::lines(blocks.at("ERMFILE lines")))
    if (!line.empty()) variants.push_back(withgenotypeline(inp, line + "\n", false));
  EXPECT_GE(variants.size(), 4u);
  variants.push_back(withgenotypeline(inp, blocks.at("SNPFILE section"), true));
  for (const std::string& variant : variants) {
    SCOPED_TRACE(variant);
    runoutputs r = runexample(files, variant);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.written, plain.written);
  }

  std::string named = inp + blocks.at("ERMFILE lines") + blocks.at("SNPFILE section");
  for (std::size_t at; (at = named.find(".bed")) != std::string::npos;) named.replace(at, 4, ".fam");
  for (const auto& [name, text] : files) {
    if (name == "run.inp") continue;
    EXPECT_NE(named.find(" " + name), std::string::npos) << name << " is read by no run";
  }
}

// The recipe for a European spreadsheet export: the example's data file written as such an
// export (semicolons, decimal commas, CR LF) and put right by the command gives the outputs
// of the data file itself; with its semicolons turned into commas alone, the decimal commas
// divide values and the run warns of the values past a record; read as it is, it stops with a
// message that points to the recipe.
TEST_F(ReadmeExample, SpreadsheetExportIsPutRightByTheRecipe) {
  ASSERT_TRUE(blocks.count("export command")) << "README.md has no block marked export command";
  const runoutputs plain = runexample(files, inp);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  std::string exported, commas;
  for (char c : files.at("data.txt")) {
    exported += c == '.' ? "," : c == ' ' ? ";" : c == '\n' ? "\r\n" : std::string(1, c);
    commas += c == '.' || c == ' ' ? ',' : c;
  }

  const std::string dir = tvxtest::scratchdir("readme-export");
  tvxtest::writefile(dir + "/export.csv", exported);
  const tvxtest::runresult made = tvxtest::runexecutable("/bin/sh", {"-c", blocks.at("export command")}, dir);
  EXPECT_EQ(made.status, 0) << made.err;
  texts putright = files;
  putright["data.txt"] = tvxtest::readfile(dir + "/data.txt");
  const runoutputs r = runexample(putright, inp);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  EXPECT_EQ(r.written, plain.written);

  // Read as it is, the export stops the run with a message that points to the README's
  // section of the recipe, which must be there under that heading.
  texts raw = files;
  raw["data.txt"] = exported;
  const runoutputs e = runexample(raw, inp);
  EXPECT_EQ(e.status, 2) << e.out << e.err;
  const std::string pointer = "see \"A spreadsheet's export\" in the README";
  EXPECT_NE(e.err.find(pointer), std::string::npos) << e.err;
  EXPECT_NE(tvxtest::readfile(TVX_README).find("\n## A spreadsheet's export\n"), std::string::npos);

  texts naive = files;
  naive["data.txt"] = commas;
  const runoutputs n = runexample(naive, inp);
  EXPECT_EQ(n.status, 0) << n.out << n.err;
  EXPECT_NE(tvxtest::withoutblanks(n.out).find(tvxtest::withoutblanks(
                "WARNING: 4 of the 5 records of data file 'data.txt' stand on lines of 6 values, where a record needs "
                "5; the values past a record's 5th are not read (a decimal comma, a blank inside a value, or a column "
                "the DATAFILE section does not list); the first is record 1 (line 1)")),
            std::string::npos)
      << n.out;
}

// The pedigree with its records in reverse order (every parent after its offspring) stops the
// run; the sort command puts the same records in an order that the program takes, and stops
// on a pedigree with a loop.
TEST_F(ReadmeExample, SortCommandPutsParentsFirst) {
  const std::string pedigree = files.at("ped.txt");
  std::vector<std::string> records = tvxtest::lines(pedigree);
  std::string reversed;
  for (auto it = records.rbegin(); it != records.rend(); ++it) reversed += *it + "\n";
  texts shuffled = files;
  shuffled["ped.txt"] = reversed;
  ASSERT_EQ(runexample(shuffled, inp).status, 1);

  const std::string dir = tvxtest::scratchdir("readme-sort");
  tvxtest::writefile(dir + "/ped.txt", reversed);
  tvxtest::runresult sorting = tvxtest::runexecutable("/bin/sh", {"-c", blocks.at("sort command")}, dir);
  EXPECT_EQ(sorting.status, 0) << sorting.err;
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "ped.txt") made.push_back(e.path().string());
  ASSERT_EQ(made.size(), 1u) << "the sort command writes one file";
  const std::string sorted = tvxtest::readfile(made[0]);
  std::multiset<std::string> sortedrecords;
  for (const std::string& line : tvxtest::lines(sorted)) sortedrecords.insert(line);
  EXPECT_EQ(sortedrecords, std::multiset<std::string>(records.begin(), records.end()));

  shuffled["ped.txt"] = sorted;
  runoutputs r = runexample(shuffled, inp);
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  // A pedigree with a loop (103 -> 104 -> 103) cannot be put in order: the command stops with
  // tsort's message and writes nothing.
  const std::string loopdir = tvxtest::scratchdir("readme-sort-loop");
  tvxtest::writefile(loopdir + "/ped.txt", "101 -1 -2\n103 104 101\n104 103 -1\n");
  tvxtest::runresult looping = tvxtest::runexecutable("/bin/sh", {"-c", blocks.at("sort command")}, loopdir);
  EXPECT_NE(looping.status, 0);
  EXPECT_NE(looping.err.find("loop"), std::string::npos) << looping.err;
  EXPECT_FALSE(tvxtest::fileexists(loopdir + "/ped_sorted.txt"));
}

}  // namespace
