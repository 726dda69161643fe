// The data generator tvxgen as its users rely on it: the same seed gives the same files,
// the pedigree keeps the contract of its mode, every genotype form lists the same
// individuals, the data file has the columns that the instruction file declares, loops
// change only the parents that make them, and bad options are refused before anything is
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using tvxtest::readfile;
using tvxtest::runresult;
using tvxtest::scratchdir;

// Runs the generator with args (and --out dir).
runresult rungen(const std::string& dir, std::vector<std::string> args) {
  // The output directory goes before the caller's options, so each test only lists the options it
  // is checking.
  args.insert(args.begin(), {"--out", dir});
  return tvxtest::runexecutable(TVX_GENERATOR, args, "");
}

// Generates into a new scratch directory and expects success.
std::string generated(const std::string& name, const std::vector<std::string>& args) {
  std::string dir = scratchdir(name);
  runresult r = rungen(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with start position 0 can only match at the very beginning, so this checks that the
  // summary line starts with the prefix.
  EXPECT_EQ(r.out.rfind("tvxgen: wrote ", 0), 0u) << r.out;
  return dir;
}

// Splits on whitespace by stream extraction; a blank or all-space line gives no words.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The lines of an instruction file split into words, delimiters as words of their own,
// comments and blank lines left out.
std::vector<std::vector<std::string>> instructionlines(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  for (std::string line : tvxtest::lines(readfile(path))) {
    // Cuts from the first '#' to the end; when there is no '#', find gives npos and substr keeps
    // the whole line.
    line = line.substr(0, line.find('#'));
    std::string spaced;
    for (char c : line) {
      // Each delimiter is padded with spaces so it becomes a word of its own: "!missing -99" gives
      // "!", "missing", "-99", and "g(animal dam)" gives "g", "(", "animal", "dam", ")". '-' is
      // not a delimiter, so "-99" stays one word.
      if (std::strchr("=()@!~,*", c)) {
        spaced += std::string(" ") + c + " ";
      } else {
        spaced += c;
      }
    }
    // Lines left empty once the comment is cut, such as comment-only lines, are dropped, so every
    // kept line has at least one word.
    if (!words(spaced).empty()) out.push_back(words(spaced));
  }
  return out;
}

// The content lines of the section that the line beginning with name opens (up to the
// next line beginning with a section name).
std::vector<std::vector<std::string>> section(const std::vector<std::vector<std::string>>& lines,
                                              const std::string& name) {
  // A line whose first word is one of these names closes the current section; the named section
  // stays open until the next such line.
  static const std::set<std::string> sections = {"TITLE",   "DATAFILE", "PEDFILE", "ERMFILE",
                                                 "SNPFILE", "MODEL",    "END"};
  std::vector<std::vector<std::string>> out;
  bool in = false;
  for (const auto& l : lines) {
    // l[0] always exists because instructionlines drops empty lines. A heading line is never
    // returned as content, even when it opens the section asked for.
    if (sections.count(l[0])) {
      in = l[0] == name;
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

// The section line that begins with name, or no words.
std::vector<std::string> sectionline(const std::vector<std::vector<std::string>>& lines,
                                     const std::string& name) {
  // The first matching line is returned whole, heading word included. When no line matches the
  // result is empty, which the yssnp case uses to show that there is no ERMFILE section.
  for (const auto& l : lines) {
    if (l[0] == name) return l;
  }
  return {};
}

// One pedigree line: the ID, the sire and dam codes, and the birth year.
struct pedrecord {
  int64_t id, sire, dam, year;
};

// Every line must have exactly four words; a bad line is reported and skipped, so the remaining
// records are still checked.
std::vector<pedrecord> readpedigree(const std::string& path) {
  std::vector<pedrecord> out;
  for (const std::string& line : tvxtest::lines(readfile(path))) {
    std::vector<std::string> w = words(line);
    EXPECT_EQ(w.size(), 4u) << line;
    if (w.size() != 4) continue;
    out.push_back({std::stoll(w[0]), std::stoll(w[1]), std::stoll(w[2]), std::stoll(w[3])});
  }
  return out;
}

// An optional leading '-' followed by at least one digit: "-" alone, "", "+5" and "5.0" are all
// false.
bool isinteger(const std::string& s) {
  size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  return s.size() > start && s.find_first_not_of("0123456789", start) == std::string::npos;
}

// strtod must consume the whole word. The empty string is ruled out separately, because strtod
// would leave end on its terminating '\0'.
bool isnumber(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

// Reads four bytes little-endian, the byte at offset being the least significant: 19 00 00 00
// gives 25. at() throws if the text is too short.
int32_t int32at(const std::string& bytes, size_t offset) {
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= uint32_t(uint8_t(bytes.at(offset + k))) << (8 * k);
  return int32_t(u);
}

// Sorted, so comparing two directories does not depend on the order the file system lists them in.
std::vector<std::string> filesof(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Generator, SameSeedGivesIdenticalFiles) {
  // In both argument lists, index 5 holds the seed value, which is changed further down.
  const std::vector<std::vector<std::string>> cases = {
      {"--individuals", "2500", "--basepops", "10", "--seed", "7"},
      {"--individuals", "2500", "--basepops", "10", "--seed", "7", "--mode", "yostra", "--order",
       "shuffled", "--geno", "stream", "--traits", "3", "--effects", "1"},
  };
  for (const auto& args : cases) {
    std::string one = generated("same1", args);
    std::string two = generated("same2", args);
    std::vector<std::string> names = filesof(one);
    ASSERT_EQ(names, filesof(two));
    // The four files are the instruction, pedigree, genotype and data files; the yostra case adds
    // ysCodes.bin.
    EXPECT_GE(names.size(), 4u);
    for (const std::string& name : names) {
      EXPECT_EQ(readfile(one + "/" + name), readfile(two + "/" + name)) << name;
    }
    std::vector<std::string> other = args;
    // Changing the seed from 7 to 8 must give a different pedigree. This catches a seed that is
    // parsed but never used.
    other[5] = "8";
    std::string three = generated("other", other);
    EXPECT_NE(readfile(one + "/tvx_ped.txt"), readfile(three + "/tvx_ped.txt"));
  }
}

TEST(Generator, DefaultPedigreeListsEveryParentBeforeItsOffspring) {
  std::string dir = generated("default", {"--individuals", "4000", "--basepops", "12"});
  std::vector<pedrecord> ped = readpedigree(dir + "/tvx_ped.txt");
  // --individuals sets the exact number of pedigree records.
  ASSERT_EQ(ped.size(), 4000u);
  std::map<int64_t, int64_t> yearof;
  std::set<int64_t> groups;
  std::map<int64_t, int> siren, damn;
  int bothunknown = 0, oneunknown = 0;
  for (const pedrecord& r : ped) {
    EXPECT_GT(r.id, 0);
    // yearof is filled only after a record has been checked, so a second record with the same ID
    // is caught here.
    EXPECT_EQ(yearof.count(r.id), 0u) << "second record of " << r.id;
    for (int64_t parent : {r.sire, r.dam}) {
      // In default mode, unknown parents are negative base population codes, so 0 must never
      // appear as a parent.
      EXPECT_NE(parent, 0) << r.id;
      if (parent > 0) {
        // A known parent must already have been listed (parents come first) and be born at least
        // two years before its offspring.
        ASSERT_EQ(yearof.count(parent), 1u) << "parent " << parent << " of " << r.id;
        EXPECT_LE(yearof[parent] + 2, r.year) << "parent " << parent << " of " << r.id;
      } else {
        groups.insert(parent);
      }
    }
    bothunknown += (r.sire < 0 && r.dam < 0) ? 1 : 0;
    oneunknown += ((r.sire < 0) != (r.dam < 0)) ? 1 : 0;
    if (r.sire > 0) ++siren[r.sire];
    if (r.dam > 0) ++damn[r.dam];
    yearof[r.id] = r.year;
  }
  // Base populations are the codes -1 .. -12, each used.
  ASSERT_EQ(groups.size(), 12u);
  // std::set is ordered. With 12 distinct negative codes whose extremes are -12 and -1, every code
  // from -12 to -1 is used.
  EXPECT_EQ(*groups.begin(), -12);
  EXPECT_EQ(*groups.rbegin(), -1);
  EXPECT_GT(bothunknown, 0);
  EXPECT_GT(oneunknown, 0);
  // Few sires with many offspring each, many dams with few.
  double sireoffspring = 0, damoffspring = 0;
  for (const auto& [id, k] : siren) sireoffspring += k;
  for (const auto& [id, k] : damn) damoffspring += k;
  // The mean offspring per sire must be more than ten times the mean offspring per dam.
  EXPECT_GT(sireoffspring / siren.size(), 10.0 * damoffspring / damn.size());
}

TEST(Generator, YostraPedigreeNumbersAnimalsOneToN) {
  const int n = 3000, npop = 12;
  for (bool shuffled : {false, true}) {
    std::vector<std::string> args = {"--individuals", "3000", "--basepops", "12", "--mode",
                                     "yostra"};
    if (shuffled) args.insert(args.end(), {"--order", "shuffled"});
    std::string dir = generated("yostra", args);
    std::vector<pedrecord> ped = readpedigree(dir + "/tvx_ped.txt");
    ASSERT_EQ(ped.size(), size_t(n));
    // Indexed by ID 1..n; slot 0 is unused.
    std::vector<int> seen(n + 1, 0);
    std::set<int64_t> groups;
    bool parentlater = false;
    for (const pedrecord& r : ped) {
      ASSERT_GE(r.id, 1);
      ASSERT_LE(r.id, n);
      ++seen[r.id];
    }
    // Together with the range checks and n records, exactly n IDs seen once means each of 1..n
    // occurs exactly once.
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
    // Reused to mark the records already read, so a parent that appears only later can be
    // detected.
    std::fill(seen.begin(), seen.end(), 0);
    for (const pedrecord& r : ped) {
      for (int64_t parent : {r.sire, r.dam}) {
        ASSERT_GE(parent, 1);
        // In yostra mode, codes above n are base populations; every other code must be an animal
        // ID.
        if (parent > n) {
          groups.insert(parent);
        } else if (!seen[parent]) {
          parentlater = true;
        }
      }
      seen[r.id] = 1;
    }
    ASSERT_EQ(groups.size(), size_t(npop));
    EXPECT_EQ(*groups.begin(), n + 1);
    EXPECT_EQ(*groups.rbegin(), n + npop);
    // Records in birth order never name a later parent; 3000 shuffled records are expected to do
    // so at least once.
    EXPECT_EQ(parentlater, shuffled);
    // "!yostra" is split into "!" and "yostra" by instructionlines.
    auto inp = instructionlines(dir + "/tvx.inp");
    EXPECT_EQ(sectionline(inp, "PEDFILE"),
              (std::vector<std::string>{"PEDFILE", "tvx_ped.txt", "!", "yostra"}));

    // The solver code file labels every level of the effect named by the first pedigree
    // field: the animals, then the base populations.
    std::string codes = readfile(dir + "/ysCodes.bin");
    // The header is three int32 values; the word at offset 4 counts effects and the one at offset
    // 8 counts class table entries.
    ASSERT_GE(codes.size(), 12u);
    int32_t neff = int32at(codes, 4), nclass = int32at(codes, 8);
    ASSERT_EQ(neff, 2);
    ASSERT_EQ(nclass, 2);
    // Layout: 12 header bytes, one level count per effect, the class table, then 25-byte effect
    // names. With two effects and two entries, names start at 12 + 8 + 8 = 28 and labels at 28 +
    // 50 = 78.
    size_t names = 12 + 4 * neff + 4 * nclass;
    size_t block = names + 25 * neff;
    std::string effect;
    int32_t levels = 0;
    for (int32_t e = 0; e < neff; ++e) {
      // The class table entries must be 1, 2, ... in order.
      ASSERT_EQ(int32at(codes, 12 + 4 * neff + 4 * e), e + 1);
      effect = codes.substr(names + 25 * e, 25);
      levels = int32at(codes, 12 + 4 * e);
      // The block skips the labels of every effect except the last, so it ends at the first label
      // of the last effect; with H herds that is 78 + 25H.
      if (e + 1 < neff) block += 25 * size_t(levels);
    }
    EXPECT_EQ(effect, "animal" + std::string(19, ' '));
    EXPECT_EQ(section(inp, "PEDFILE").at(0).at(0), "animal");
    // The animal effect has n + npop = 3012 levels.
    ASSERT_EQ(levels, n + npop);
    // The file must end exactly after the last 25-byte label.
    ASSERT_EQ(codes.size(), block + 25 * size_t(levels));
    std::set<std::string> labels;
    for (int k = 1; k <= npop; ++k) {
      // Level n + k (1-based) sits at 0-based label position n + k - 1, just after the n animal
      // labels.
      std::string label = codes.substr(block + 25 * size_t(n + k - 1), 25);
      EXPECT_NE(label, std::string(25, ' '));
      labels.insert(label);
    }
    EXPECT_EQ(labels.size(), size_t(npop));
  }
  // Yostra mode with otherwise default sizes, but asking for no code file.
  std::string bare = generated("bare", {"--mode", "yostra", "--no-yscodes"});
  EXPECT_FALSE(tvxtest::fileexists(bare + "/ysCodes.bin"));
}

// The genotyped IDs of a file as the program reads the form.
std::vector<int64_t> genotypeids(const std::string& path, const std::string& form) {
  std::vector<int64_t> ids;
  std::string text = readfile(path);
  if (form == "stream") {
    // In the stream form, the int32 at offset 0 is the count, the next four bytes are skipped, and
    // count IDs of four bytes each follow.
    int32_t count = int32at(text, 0);
    EXPECT_EQ(text.size(), 8 + 4 * size_t(count));
    for (int32_t k = 0; k < count; ++k) ids.push_back(int32at(text, 8 + 4 * size_t(k)));
    return ids;
  }
  std::vector<std::string> lines = tvxtest::lines(text);
  size_t first = 0;
  size_t count = lines.size();
  // The tri form starts with a two-word head line whose first word is the count; exactly count ID
  // lines follow it.
  if (form == "tri") {
    std::vector<std::string> head = words(lines.at(0));
    EXPECT_EQ(head.size(), 2u);
    count = std::stoul(head.at(0));
    first = 1;
    EXPECT_EQ(lines.size(), count + 1);
  }
  // The loop is also bounded by lines.size(), so a count larger than the file cannot index past
  // the end.
  for (size_t k = first; k < first + count && k < lines.size(); ++k) {
    std::vector<std::string> w = words(lines[k]);
    // The plink and yssnp forms are read from the .fam file, which has six columns; the first
    // column is taken as the ID. Every other form has one ID per line.
    EXPECT_EQ(w.size(), (form == "plink" || form == "yssnp") ? 6u : 1u) << lines[k];
    ids.push_back(std::stoll(w.at(0)));
  }
  return ids;
}

TEST(Generator, EveryGenotypeFormListsTheSameIds) {
  struct formcase {
    std::string form;
    std::vector<std::string> sectionline;  // how the instruction file names the file
    std::string written;                   // the file the program opens
  };
  const std::vector<formcase> cases = {
      {"plain", {"ERMFILE", "tvx_geno.txt"}, "tvx_geno.txt"},
      {"tri", {"ERMFILE", "tvx_geno_tri.txt"}, "tvx_geno_tri.txt"},
      {"stream", {"ERMFILE", "tvx_geno.stream"}, "tvx_geno.stream"},
      {"plink", {"ERMFILE", "tvx_geno.bed", "!", "construct"}, "tvx_geno.fam"},
      {"yssnp", {"SNPFILE", "!", "yssnp"}, "tvx_geno.fam"},
  };
  // Filled from the first case, the plain form. All runs use the same default seed, so every later
  // form must list the same IDs in the same order.
  std::vector<int64_t> expected;
  for (const formcase& c : cases) {
    std::string dir =
        generated("geno", {"--individuals", "3000", "--genotyped", "250", "--geno", c.form});
    auto inp = instructionlines(dir + "/tvx.inp");
    EXPECT_EQ(sectionline(inp, c.sectionline[0]), c.sectionline) << c.form;
    if (c.form == "yssnp") {
      // In the yssnp form the genotype file is named only through the SNPFILE section.
      EXPECT_TRUE(sectionline(inp, "ERMFILE").empty());
      EXPECT_EQ(section(inp, "SNPFILE"),
                (std::vector<std::vector<std::string>>{{"animal", "I"}, {"SNP1", "tvx_geno.bed"}}));
    }
    std::vector<int64_t> ids = genotypeids(dir + "/" + c.written, c.form);
    EXPECT_EQ(ids.size(), 250u) << c.form;
    if (expected.empty()) {
      expected = ids;
      std::set<int64_t> animals;
      std::map<int64_t, int64_t> yearof;
      double allyears = 0;
      for (const pedrecord& r : readpedigree(dir + "/tvx_ped.txt")) {
        animals.insert(r.id);
        yearof[r.id] = r.year;
        allyears += double(r.year);
      }
      double genoyears = 0;
      for (int64_t id : ids) {
        EXPECT_EQ(animals.count(id), 1u) << id;
        genoyears += double(yearof[id]);
      }
      // Biased toward recent animals.
      EXPECT_GT(genoyears / ids.size(), allyears / animals.size() + 5);
      EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), ids.size());
    } else {
      EXPECT_EQ(ids, expected) << c.form;
    }
  }
}

TEST(Generator, DataColumnsMatchTheDeclarations) {
  struct datacase {
    std::vector<std::string> args;
    std::vector<std::string> fields;  // declared in order
    std::string genetic;              // the g group of every MODEL line
  };
  const std::vector<datacase> cases = {
      {{}, {"animal", "dam", "herd", "bw", "ww"}, "animal dam"},
      {{"--traits", "3", "--effects", "1"}, {"animal", "herd", "bw", "ww", "yw"}, "animal"},
      {{"--mode", "yostra", "--traits", "1"}, {"animal", "dam", "herd", "bw"}, "animal dam"},
  };
  for (const datacase& c : cases) {
    std::vector<std::string> args = {"--individuals", "2000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string dir = generated("data", args);
    auto inp = instructionlines(dir + "/tvx.inp");
    // "!missing -99" splits into the words "!", "missing" and "-99".
    EXPECT_EQ(sectionline(inp, "DATAFILE"),
              (std::vector<std::string>{"DATAFILE", "tvx_data.txt", "!", "missing", "-99"}));
    std::vector<std::string> names, types;
    for (const auto& d : section(inp, "DATAFILE")) {
      ASSERT_EQ(d.size(), 2u);
      // Field names are at most 8 characters.
      EXPECT_LE(d[0].size(), 8u);
      names.push_back(d[0]);
      types.push_back(d[1]);
    }
    ASSERT_EQ(names, c.fields);

    // One MODEL line per real field, its genetic effects all integer fields.
    std::vector<std::string> traits;
    for (const auto& m : section(inp, "MODEL")) {
      ASSERT_GE(m.size(), 2u);
      EXPECT_EQ(m[1], "~");
      traits.push_back(m[0]);
      // A MODEL line reads, for example, "bw ~ herd random g ( animal dam )"; the words between
      // the brackets are the genetic effects.
      auto g = std::find(m.begin(), m.end(), "g");
      ASSERT_NE(g, m.end());
      ASSERT_EQ(*(g + 1), "(");
      std::string inside;
      for (auto w = g + 2; w != m.end() && *w != ")"; ++w) {
        inside += (inside.empty() ? "" : " ") + *w;
        // k equals names.size() when the word is not a declared field.
        size_t k = size_t(std::find(names.begin(), names.end(), *w) - names.begin());
        ASSERT_LT(k, names.size()) << *w;
        EXPECT_EQ(types[k], "I");
      }
      EXPECT_EQ(inside, c.genetic);
    }
    std::vector<std::string> realfields;
    for (size_t k = 0; k < names.size(); ++k) {
      // Fields of type T are the traits; the MODEL lines must name them in the order they are
      // declared.
      if (types[k] == "T") realfields.push_back(names[k]);
    }
    EXPECT_EQ(traits, realfields);

    std::set<int64_t> animals;
    for (const pedrecord& r : readpedigree(dir + "/tvx_ped.txt")) animals.insert(r.id);
    int missing = 0, present = 0, nodam = 0;
    std::vector<std::string> lines = tvxtest::lines(readfile(dir + "/tvx_data.txt"));
    EXPECT_GT(lines.size(), 1000u);
    for (const std::string& line : lines) {
      std::vector<std::string> w = words(line);
      // Every data line has one word per declared field, in the declared order.
      ASSERT_EQ(w.size(), names.size()) << line;
      for (size_t k = 0; k < w.size(); ++k) {
        if (types[k] == "I") {
          ASSERT_TRUE(isinteger(w[k])) << line;
          int64_t id = std::stoll(w[k]);
          // In the dam column, 0 stands for an unknown dam; every other integer must be a pedigree
          // animal.
          if (names[k] == "dam" && id == 0) {
            ++nodam;
          } else {
            EXPECT_EQ(animals.count(id), 1u) << line;
          }
        } else if (types[k] == "A") {
          // Herd labels (type A), such as an "H" followed by digits, must not read as numbers.
          EXPECT_FALSE(isnumber(w[k])) << line;
        } else {
          ASSERT_TRUE(isnumber(w[k])) << line;
          // -99 is the missing code declared on the DATAFILE line; every other trait value must be
          // positive.
          if (w[k] == "-99") {
            ++missing;
          } else {
            EXPECT_GT(std::strtod(w[k].c_str(), nullptr), 0.0) << line;
            ++present;
          }
        }
      }
    }
    EXPECT_GT(missing, 0);
    EXPECT_GT(present, missing);
    if (c.genetic == "animal dam") {
      // Unknown dams are only checked where a dam column exists.
      EXPECT_GT(nodam, 0);
    }
  }
}

TEST(Generator, LoopsEnterDescendantsAsParentsAndLeaveTheRestAlone) {
  const int nloops = 4;
  for (const std::string mode : {"default", "yostra"}) {
    std::vector<std::string> args = {"--individuals", "5000", "--seed", "3", "--mode", mode};
    std::string plain = generated("noloops", args);
    args.insert(args.end(), {"--loops", std::to_string(nloops)});
    std::string looped = generated("loops", args);
    // The instruction file's header comment repeats the options, --loops included.
    EXPECT_NE(readfile(looped + "/tvx.inp").find("--loops 4"), std::string::npos);
    // Loops draw from a separate random stream, so the genotype choice must be the same as without
    // loops.
    EXPECT_EQ(readfile(looped + "/tvx_geno.txt"), readfile(plain + "/tvx_geno.txt")) << mode;

    std::vector<pedrecord> before = readpedigree(plain + "/tvx_ped.txt");
    std::vector<pedrecord> after = readpedigree(looped + "/tvx_ped.txt");
    ASSERT_EQ(before.size(), after.size());
    std::map<int64_t, size_t> lineof;
    // The position of each ID in the loop-free pedigree. Base population codes are not listed, so
    // the ancestor search stops there.
    for (size_t k = 0; k < before.size(); ++k) lineof[before[k].id] = k;
    // True when animal a is an ancestor of d within three generations, in the pedigree
    // without loops.
    auto ancestorof = [&](int64_t a, int64_t d, auto& self, int depth) -> bool {
      // depth counts the generations still to climb; a code that is not an animal ends the search.
      if (depth == 0 || !lineof.count(d)) return false;
      const pedrecord& r = before[lineof[d]];
      for (int64_t parent : {r.sire, r.dam}) {
        // The lambda is passed to itself because a generic lambda cannot name itself to recurse.
        if (parent == a || self(a, parent, self, depth - 1)) return true;
      }
      return false;
    };
    int changed = 0;
    for (size_t k = 0; k < before.size(); ++k) {
      const pedrecord& b = before[k];
      const pedrecord& a = after[k];
      ASSERT_EQ(a.id, b.id);
      // IDs, birth years and record order stay the same; only parent codes may differ.
      ASSERT_EQ(a.year, b.year);
      if (a.sire == b.sire && a.dam == b.dam) continue;
      ++changed;
      // Each loop replaces exactly one parent of one record.
      ASSERT_TRUE(a.sire == b.sire || a.dam == b.dam) << "both parents of " << a.id << " changed";
      int64_t parent = a.sire != b.sire ? a.sire : a.dam;
      ASSERT_EQ(lineof.count(parent), 1u) << parent;
      // The new parent is a descendant, so it comes later in birth order than the record that
      // names it.
      EXPECT_GT(lineof[parent], k) << "the new parent " << parent << " of " << a.id << " is recorded later";
      // The changed animal must be an ancestor of its new parent within three generations in the
      // original pedigree, which closes the loop.
      EXPECT_TRUE(ancestorof(a.id, parent, ancestorof, 3)) << a.id << " is no ancestor of " << parent;
    }
    // All four requested loops must be made.
    EXPECT_EQ(changed, nloops) << mode;
  }
}

TEST(Generator, BadOptionsAreRefusedBeforeAnythingIsWritten) {
  // "-1" fails as a whole number because of its minus sign. "my_trial" puts "_tri" into the
  // genotype file name and "livestream" puts "stream" into it; the generator refuses such names
  // for forms that would be misread.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--individuals"}, "needs a value"},
      {{"--individuals", "12x"}, "--individuals needs a whole number"},
      {{"--individuals", "0"}, "--individuals must lie between 1 and"},
      {{"--traits", "9"}, "--traits must lie between 1 and 8"},
      {{"--loops", "-1"}, "--loops needs a whole number"},
      {{"--individuals", "100", "--genotyped", "101"}, "--genotyped cannot exceed"},
      {{"--order", "shuffled"}, "--order shuffled needs --mode yostra"},
      {{"--no-yscodes"}, "--no-yscodes belongs to --mode yostra"},
      {{"--geno", "vcf"}, "--geno is plain, tri, stream, plink or yssnp"},
      {{"--prefix", "my case"}, "--prefix must begin with a letter"},
      {{"--prefix", "my_trial"}, "read in another form"},
      {{"--prefix", "livestream"}, "read in another form"},
      {{"--prefix", "my_trial", "--geno", "stream"}, "read in another form"},
  };
  for (const auto& [args, message] : cases) {
    std::string dir = scratchdir("bad");
    // The output path is a subdirectory that does not exist yet, so its absence afterwards shows
    // the run stopped before making anything.
    runresult r = rungen(dir + "/out", args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    // No summary line is printed on a refusal.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(tvxtest::fileexists(dir + "/out")) << message;
  }
  // The same prefixes are fine where the name does not mislead the reader; the PLINK form
  // is chosen by a keyword, whatever the name.
  const std::vector<std::vector<std::string>> fine = {{"--prefix", "my_trial", "--geno", "tri"},
                                                      {"--prefix", "livestream", "--geno", "stream"},
                                                      {"--prefix", "my_trial", "--geno", "plink"}};
  // Each of these succeeds because the name matches its own form: tri with "_tri", stream with
  // "stream", and plink with any name.
  for (const auto& args : fine) EXPECT_EQ(rungen(scratchdir("fine"), args).status, 0);
}

}  // namespace
