// The outputs of a run do not depend on the number of threads it uses. Generated cases of
// both modes, every genotype form, records of parents after their offspring, loops of
// ancestry and input files with unreadable values run with OMP_NUM_THREADS 1, 2, 3 and 8,
// with the default on a machine kept busy by other processes at the same priority (and
// saying so), and at nice 19 (beside which the default takes every core), and with eight
// asked for under an address-space limit that keeps threads from starting; the exit status,
// standard output (but for the line that says how many threads a run has, when it has fewer
// than it was to have),
// standard error and every file a run writes must equal those of the one-thread run, byte
// for byte. The cases hold thousands of animals, so that every step that splits its work has
// several parts to split; a file with two faults shows that the first in file order is the
// one reported, however the file was divided.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/threadplan.h"
#include "support/busy.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::readfile;

// A value of an input file replaced after the generator wrote it.
struct fault {
  std::string file;
  std::size_t line;   // 1-based
  std::size_t word;   // 0-based, among the words parted by single blanks
  std::string text;   // what it becomes
};

struct threadcase {
  std::string name;
  std::vector<std::string> generator;  // tvxgen options
  std::vector<fault> faults;
  int status;                          // exit status of the one-thread run
  std::string shows;                   // a text of its standard output or standard error
};

// Names a case in the messages of a failed test.
void PrintTo(const threadcase& c, std::ostream* os) { *os << c.name; }

const std::vector<threadcase> threadcases = {
    {"defaultplain",
     {"--individuals", "50000", "--basepops", "60", "--genotyped", "6000", "--seed", "11"},
     {}, 0, "Computing effective numbers of base individuals"},
    {"defaulttri",
     {"--individuals", "20000", "--basepops", "20", "--geno", "tri", "--traits", "4", "--effects", "1",
      "--seed", "12"},
     {}, 0, "Computing effective numbers of base individuals"},
    {"defaultsnpfile",
     {"--individuals", "20000", "--basepops", "30", "--geno", "yssnp", "--traits", "1", "--seed", "13"},
     {}, 0, "Computing effective numbers of base individuals"},
    {"yostrashuffledstream",
     {"--individuals", "30000", "--basepops", "40", "--mode", "yostra", "--order", "shuffled", "--geno",
      "stream", "--traits", "3", "--seed", "14"},
     {}, 0, "File with original labels of genetic groups found."},
    {"yostraplink",
     {"--individuals", "20000", "--basepops", "25", "--mode", "yostra", "--no-yscodes", "--geno", "plink",
      "--traits", "2", "--effects", "1", "--seed", "15"},
     {}, 0, "Computing effective numbers of base individuals"},
    {"yostraloops",
     {"--individuals", "20000", "--mode", "yostra", "--order", "shuffled", "--loops", "3", "--seed", "16"},
     {}, 1, "ERROR: An individual is its own ancestor"},
    {"defaultloops",
     {"--individuals", "20000", "--loops", "3", "--seed", "17"},
     {}, 1, "Animals in a loop (pedigree IDs): "},
    {"pedigreefaults",
     {"--individuals", "20000", "--seed", "18"},
     {{"tvx_ped.txt", 7000, 1, "4O"}, {"tvx_ped.txt", 16000, 2, "-1.0"}}, 2, "record 7000 (line 7000) holds"},
    {"genotypefaults",
     {"--individuals", "50000", "--genotyped", "25000", "--seed", "19"},
     {{"tvx_geno.txt", 9000, 0, "12x"}, {"tvx_geno.txt", 20000, 0, "3y"}}, 2, "record 9000 (line 9000) holds"},
    {"datafaults",
     {"--individuals", "20000", "--seed", "20"},
     {{"tvx_data.txt", 5000, 4, "x7"}, {"tvx_data.txt", 11000, 3, "y8"}}, 2, "record 5000 (line 5000) holds"},
    // IDs without a pedigree record, passed over with a warning (the data file, of over a
    // megabyte, is parsed in two chunks, with one such ID in each).
    {"passedover",
     {"--individuals", "50000", "--seed", "21"},
     {{"tvx_geno.txt", 2000, 0, "99999999"}, {"tvx_data.txt", 30000, 1, "-7"}, {"tvx_data.txt", 35000, 0, "88888888"}},
     0, " WARNING: 2 of the "},
};

// Replaces the value that f names; the file must have that line and word.
void spoil(const std::string& dir, const fault& f) {
  std::vector<std::string> lines = tvxtest::lines(readfile(dir + "/" + f.file));
  ASSERT_LE(f.line, lines.size()) << f.file;
  std::vector<std::string> words;
  std::stringstream line(lines[f.line - 1]);
  for (std::string w; std::getline(line, w, ' ');) words.push_back(w);
  ASSERT_LT(f.word, words.size()) << f.file << " line " << f.line;
  words[f.word] = f.text;
  std::string joined;
  for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
  lines[f.line - 1] = joined;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  tvxtest::writefile(dir + "/" + f.file, text);
}

// How a run is started: its environment and its address-space limit.
struct runvariant {
  std::string name;
  std::vector<std::string> environment;  // "NAME=value" sets, a bare "NAME" removes
  long long addresslimit = -1;           // bytes; -1 none
  int busy = 0;                          // processes that keep a processor busy meanwhile
  int busynice = 0;                      // how much higher their nice value is than the run's
};

// Runs the program as variant says on a copy of the inputs in dir.
tvxtest::runoutputs runvariantof(const std::string& inputs, const runvariant& variant) {
  const std::string dir = tvxtest::scratchdir("threads");
  std::set<std::string> given;
  for (const auto& e : fs::directory_iterator(inputs)) {
    given.insert(e.path().filename().string());
    fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
  }
  tvxtest::runoptions options;
  options.environment = variant.environment;
  options.addresslimit = variant.addresslimit;
  const tvxtest::busymachine busy(variant.busy, {variant.busynice});
  tvxtest::runoutputs o = tvxtest::runandcollect({"tvx.inp"}, dir, given, options);
  fs::remove_all(dir);
  return o;
}

// Empty when the texts are equal, otherwise the first line where they part.
std::string firstdifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::vector<std::string> g = tvxtest::lines(got), w = tvxtest::lines(want);
  std::size_t n = 0;
  while (n < g.size() && n < w.size() && g[n] == w[n]) ++n;
  auto at = [n](const std::vector<std::string>& v) { return n < v.size() ? "'" + v[n] + "'" : std::string("<end>"); };
  return "line " + std::to_string(n + 1) + ": " + at(g) + " where one thread wrote " + at(w);
}

class ThreadCount : public testing::TestWithParam<threadcase> {};

TEST_P(ThreadCount, OutputsMatchTheOneThreadRun) {
  const threadcase& c = GetParam();
  const std::string inputs = tvxtest::scratchdir("case-" + c.name);
  std::vector<std::string> args = {"--out", inputs};
  args.insert(args.end(), c.generator.begin(), c.generator.end());
  tvxtest::runresult made = tvxtest::runexecutable(TVX_GENERATOR, args, "");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const fault& f : c.faults) spoil(inputs, f);

  const tvxtest::runoutputs one = runvariantof(inputs, {"1 thread", {"OMP_NUM_THREADS=1"}});
  ASSERT_EQ(one.status, c.status) << one.out << one.err;
  EXPECT_NE((one.out + one.err).find(c.shows), std::string::npos) << one.out << one.err;
  EXPECT_TRUE(one.written.count("Tessivondra.log"));
  if (c.status == 0) {
    EXPECT_EQ(one.written.size(), c.faults.empty() ? 5u : 6u);  // with fort.9 when IDs are passed over
  }

  std::vector<runvariant> variants;
  for (int threads : {2, 3, 8})
    variants.push_back({std::to_string(threads) + " threads", {"OMP_NUM_THREADS=" + std::to_string(threads)}});
  // Half the processors and one more busy: the default takes those left, and other work
  // takes the processors of some of its threads now and then.
  const int usable = tvx::readmachinecores().usable;
  variants.push_back({"the default on a busy machine", {"OMP_NUM_THREADS"}, -1, usable / 2 + 1});
  // Two processes at nice 19 on each processor: the default counts them as giving way.
  variants.push_back(
      {"the default with every core held by nice-19 work", {"OMP_NUM_THREADS"}, -1, 2 * usable, 19});
  // The sanitizers reserve more address space than the limit leaves.
  if (!tvxtest::sanitizedbuild)
    variants.push_back({"8 threads asked for under a 64 MB address limit", {"OMP_NUM_THREADS=8"}, 64 << 20});
  for (const runvariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    tvxtest::runoutputs many = runvariantof(inputs, variant);
    EXPECT_EQ(many.status, one.status);
    if (variant.busy > 0 && variant.busynice == 0 && usable > 1) {
      EXPECT_EQ(many.threadsline.rfind("  Running with ", 0), 0u) << "the default on a busy machine says so";
    }
    const std::string fewer = "  Running with ";
    if (variant.addresslimit >= 0 && many.out.rfind(fewer, 0) == 0) {
      EXPECT_NE(many.out.find(" (OMP_NUM_THREADS asks for 8)\n"), std::string::npos) << many.out;
      many.out.erase(0, many.out.find('\n') + 1);
    }
    EXPECT_EQ(firstdifference(many.out, one.out), "") << "standard output";
    EXPECT_EQ(firstdifference(many.err, one.err), "") << "standard error";
    std::set<std::string> names, onenames;
    for (const auto& [name, text] : many.written) names.insert(name);
    for (const auto& [name, text] : one.written) onenames.insert(name);
    EXPECT_EQ(names, onenames);
    for (const auto& [name, text] : one.written) {
      if (many.written.count(name)) {
        EXPECT_EQ(firstdifference(many.written.at(name), text), "") << name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedCases, ThreadCount, testing::ValuesIn(threadcases),
                         [](const testing::TestParamInfo<threadcase>& info) { return info.param.name; });

}  // namespace
