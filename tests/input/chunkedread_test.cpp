// Parsing the pedigree, genotype and data files in chunks on several threads: whatever the
// sizes of the blocks and chunks and the number of threads, the outcome is that of one read
// from front to back. The files are written with records that go on over lines, values
// after a record's last one, blank lines, CR LF, CR and mixed line ends and a byte-order
// mark, so that tiny chunks cut them everywhere (also between the CR and the LF of a pair);
// with several faults in different chunks, the first in file order is the one reported, and
// a record that runs on is reported with the line it began on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "input/pedsetup.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::datamodel;
using tvxtest::everycut;
using tvxtest::withlineends;
using tvxtest::makedatamodel;
using tvxtest::runinprocess;
using tvxtest::scratchdir;
using tvxtest::writefile;

// One front-to-back read: the whole file in one chunk on one thread.
const tvxtest::readcut whole{std::size_t{1} << 30, std::size_t{1} << 30, 1};

// Tiny blocks and chunks on several threads, so that a small file is cut at many line ends
// (a chunk of 1 byte is one line; a block shorter than a line grows to hold it).
const tvxtest::readcut cuts[] = {{16, 1, 3}, {7, 3, 2}, {64, 5, 2}, {std::size_t{1} << 20, 9, 8}, {40, 40, 4}};

std::string describe(const tvxtest::readcut& c) {
  return "blocks of " + std::to_string(c.blockbytes) + ", chunks of " + std::to_string(c.chunkbytes) + ", " +
         std::to_string(c.threads) + " threads";
}

// A small deterministic source of choices.
struct chooser {
  std::mt19937 gen;
  explicit chooser(unsigned seed) : gen(seed) {}
  std::size_t pick(std::size_t n) { return gen() % n; }
  const std::string& from(const std::vector<std::string>& items) { return items[pick(items.size())]; }
};

// A record as the file holds it: its values, or raw text that stands in their place.
struct textrecord {
  std::vector<std::string> values;
  std::string raw;
};

// Line ends other than those crlf chooses: a CR alone, or LF, CR LF and CR by turns.
enum class otherends { none, cr, mixed };

// How a file of records is written.
struct layout {
  unsigned seed = 1;
  bool crlf = false;     // CR LF line ends
  bool bom = false;      // a byte-order mark first
  bool openend = false;  // no line end after the last record
  otherends ends = otherends::none;  // in place of LF line ends
};

// Writes records as free-format text: between two values of a record a blank, a tab, a comma
// or line ends (so that records go on over lines); after a record's last value dropped
// values or nothing when the record stands on one line, nothing or a comma when it goes on
// over lines (values after it would make it one that runs on); then the line end and
// sometimes blank lines.
std::string messytext(const std::vector<textrecord>& records, const layout& how) {
  chooser c(how.seed);
  const std::string nl = how.crlf ? "\r\n" : "\n";
  const std::vector<std::string> between = {" ", "\t", ",", " , ", "  ", " ", "\t", nl, " " + nl, "," + nl,
                                            nl + " " + nl};
  const std::vector<std::string> rest = {"", "", " 1944", " 7 8 9", ",x,,y", "\t-5 z"};
  const std::vector<std::string> wrappedrest = {"", ",", " , "};
  const std::vector<std::string> blanklines = {"", "", "", nl, " " + nl, "\t" + nl + nl};
  std::string text = how.bom ? "\xEF\xBB\xBF" : "";
  text += c.from(blanklines);
  for (const textrecord& r : records) {
    if (!r.raw.empty()) {
      text += r.raw;
    } else {
      std::string record;
      for (std::size_t k = 0; k < r.values.size(); ++k) record += (k > 0 ? c.from(between) : "") + r.values[k];
      text += record + c.from(record.find('\n') == std::string::npos ? rest : wrappedrest);
    }
    text += nl + c.from(blanklines);
  }
  if (how.ends != otherends::none) {
    const std::vector<std::string> mixed = {"\n", "\r\n", "\r"};
    std::string rewritten;
    for (char ch : text) rewritten += ch != '\n' ? std::string(1, ch) : how.ends == otherends::cr ? "\r" : c.from(mixed);
    text = rewritten;
  }
  if (how.openend)
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.pop_back();
  return text;
}

// A default-mode pedigree of n records: animal IDs 100, 107, ...; a parent is an earlier
// animal or one of several group codes, one of them large.
std::vector<textrecord> defaultpedigree(int n, unsigned seed) {
  chooser c(seed);
  const std::vector<std::string> groups = {"-1", "-2", "-3", "-12", "-7", "-5000000", "-4"};
  std::vector<textrecord> records;
  for (int i = 0; i < n; ++i) {
    textrecord r;
    r.values.push_back(std::to_string(100 + 7 * i));
    for (int j = 0; j < 2; ++j)
      r.values.push_back(i > 0 && c.pick(3) != 0 ? std::to_string(100 + 7 * static_cast<int>(c.pick(static_cast<std::size_t>(i))))
                                                 : c.from(groups));
    records.push_back(r);
  }
  return records;
}

// A yostra-mode pedigree of n records: the animals 1..n in a mixed order; a parent is any
// animal (also one whose record comes later) or one of the IDs n + 1 .. n + 4.
std::vector<textrecord> yostrapedigree(int n, unsigned seed) {
  chooser c(seed);
  std::vector<int> animals;
  for (int a = 1; a <= n; ++a) animals.push_back(a);
  std::shuffle(animals.begin(), animals.end(), c.gen);
  std::vector<textrecord> records;
  for (int a : animals) {
    textrecord r;
    r.values.push_back(std::to_string(a));
    for (int j = 0; j < 2; ++j)
      r.values.push_back(std::to_string(c.pick(4) == 0 ? n + 1 + static_cast<int>(c.pick(4)) : 1 + static_cast<int>(c.pick(n))));
    records.push_back(r);
  }
  return records;
}

// Everything the two pedigree steps give, as text to compare.
std::string pedigreeoutcome(const tvxtest::pedresult& p) {
  std::string out = "records " + std::to_string(p.nrecfirst) + ", largest animal " + std::to_string(p.maxanimalid) +
                    ", base populations " + std::to_string(p.basepop.npop) + " of " + std::to_string(p.basepop.maxid) + "\n";
  for (std::int32_t i = 1; i <= p.individuals.n; ++i)
    out += std::to_string(p.individuals.orig[i]) + " " + std::to_string(p.individuals.sire[i]) + " " +
           std::to_string(p.individuals.dam[i]) + " code " + std::to_string(idmapget(p.idtocode, p.individuals.orig[i])) + "\n";
  for (std::int32_t k = 1; k <= p.basepop.npop; ++k) {
    const std::int32_t fileid = p.basepop.fileid[k];
    const std::int32_t key = fileid < 0 ? -fileid : fileid - p.individuals.n;
    // A large yostra-mode ID makes a million populations that no record names (file ID 0, the
    // same label): a run of them is one line with its length, so that the text stays small.
    std::int32_t last = k;
    while (fileid == 0 && last < p.basepop.npop && p.basepop.fileid[last + 1] == 0 &&
           p.basepop.label[last + 1] == p.basepop.label[k])
      ++last;
    out += "population " + std::to_string(fileid) + " '" + p.basepop.label[k] + "' code " +
           std::to_string(fileid == 0 ? 0 : idmapget(p.basepop.idtocode, key)) +
           (last > k ? " (" + std::to_string(last - k + 1) + " alike)" : "") + "\n";
    k = last;
  }
  return out;
}

TEST(ChunkedRead, PedigreeCutAnywhereGivesTheRecordsOfOneRead) {
  struct testcase {
    const char* what;
    bool yostra;
    std::vector<textrecord> records;
    layout how;
  };
  std::vector<textrecord> sparse = defaultpedigree(40, 3);
  sparse.back().values[0] = "2147483647";  // a map of IDs by hashing, coded in file order
  std::vector<textrecord> stray = yostrapedigree(50, 6);
  stray[20].values[2] = "1100000";  // a map of base populations by hashing
  const testcase cases[] = {
      {"default mode", false, defaultpedigree(150, 1), {1, false, false, false}},
      {"default mode, CR LF, byte-order mark, no last line end", false, defaultpedigree(150, 2), {2, true, true, true}},
      {"default mode, a very large animal ID", false, sparse, {3, false, false, false}},
      {"yostra mode", true, yostrapedigree(120, 4), {4, false, true, false}},
      {"yostra mode, CR LF, no last line end", true, yostrapedigree(120, 5), {5, true, false, true}},
      {"yostra mode, a large base population ID", true, stray, {6, false, false, false}},
      {"default mode, CR line ends", false, defaultpedigree(150, 7), {7, false, false, false, otherends::cr}},
      {"yostra mode, mixed line ends, byte-order mark, no last line end", true, yostrapedigree(120, 8),
       {8, false, true, true, otherends::mixed}},
  };
  for (const auto& c : cases) {
    const std::string path = scratchdir("chunkedped") + "/ped.txt";
    writefile(path, messytext(c.records, c.how));
    const std::string expected = pedigreeoutcome(tvxtest::readpedigreeat(path, c.yostra, 0, whole));
    ASSERT_EQ(expected.substr(0, expected.find(',')), "records " + std::to_string(c.records.size())) << c.what;
    for (const tvxtest::readcut& cut : cuts)
      EXPECT_EQ(pedigreeoutcome(tvxtest::readpedigreeat(path, c.yostra, 0, cut)), expected) << c.what << "; " << describe(cut);
  }
}

// The line (from 1) of byte at of text: one more than the line ends before it, a CR LF pair
// being one.
int lineat(const std::string& text, std::size_t at) {
  int line = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

// message with a mark filled in from text: its first "line ?" with "line" and the line of the
// first occurrence of token; else "(at A..B)" with the lines of the first occurrence of A and
// of the first occurrence of B from there, as a message names a record's lines ("(line 7)" or
// "(lines 7-9)"), and "(at A)" with the line of A.
std::string withline(std::string message, const std::string& text, const std::string& token) {
  if (const std::size_t at = message.find("line ?"); at != std::string::npos)
    return message.replace(at, 6, "line " + std::to_string(lineat(text, text.find(token))));
  const std::size_t at = message.find("(at ");
  if (at == std::string::npos) return message;
  const std::size_t close = message.find(')', at);
  const std::string marks = message.substr(at + 4, close - at - 4);
  const std::size_t dots = marks.find("..");
  const std::size_t from = text.find(marks.substr(0, dots));
  const int first = lineat(text, from);
  const int last = dots == std::string::npos ? first : lineat(text, text.find(marks.substr(dots + 2), from));
  const std::string lines =
      last == first ? "(line " + std::to_string(first) + ")" : "(lines " + std::to_string(first) + "-" + std::to_string(last) + ")";
  return message.replace(at, close + 1 - at, lines);
}

// What a reader run as the program runs it wrote and how it ended.
std::string stopoutcome(const tvxtest::stageresult& r) {
  return "status " + std::to_string(r.status) + "\nout: " + r.out + "\nerr: " + r.err;
}

TEST(ChunkedRead, FirstPedigreeFaultInFileOrderWins) {
  struct testcase {
    const char* what;
    bool yostra;
    std::vector<std::pair<int, textrecord>> changes;  // record number (from 1) and what it becomes
    bool cutlast;                                      // the last record loses its dam
    std::string message;                               // in standard output or standard error;
                                                       // "line ?": the line of the value 777001,
                                                       // a second one that of 777002
  };
  const std::vector<textrecord> valid = defaultpedigree(60, 7);
  auto animal = [&](int irec) { return valid[static_cast<std::size_t>(irec - 1)].values[0]; };
  // A record on one line with the values given and a value after them that marks its line.
  auto marked = [](const std::vector<std::string>& values, const std::string& mark) {
    return textrecord{{}, values[0] + " " + values[1] + " " + values[2] + " " + mark};
  };
  const testcase cases[] = {
      {"an unreadable value before a broken record", false,
       {{12, {{"777012", "4O", "-1"}, ""}}, {45, {{"408", "0", "-1"}, ""}}}, false,
       "cannot read pedigree file 'ped.txt': record 12 (at 777012..4O) holds the unreadable value '4O'"},
      {"a broken record before an unreadable value", false,
       {{12, marked({"0", "-1", "-1"}, "777001")}, {45, {{"408", "x", "-1"}, ""}}}, false,
       "record 12 (line ?; animal 0, sire -1, dam -1): animal ID 0 is below 1"},
      {"an empty value between a comma at a line end and one at the next line's start", false,
       {{25, {{}, "777025 -1,\n,-2"}}, {50, {{"x", "-1", "-1"}, ""}}}, false,
       "record 25 (at 777025..,-2) holds an empty value"},
      {"a parent after its offspring before a repeated animal", false,
       {{20, marked({animal(20), animal(50), "-1"}, "777001")},
        {40, {{animal(10), "-1", "-2"}, ""}},
        {50, marked({animal(50), "-1", "-2"}, "777002")}},
       false,
       "record 20 (line ?; animal " + animal(20) + ", sire " + animal(50) + ", dam -1): sire " + animal(50) +
           " has its record later, record 50 (line ?); parents must come before their offspring"},
      {"a repeated animal before a parent after its offspring", false,
       {{3, marked(valid[2].values, "777002")},
        {15, marked({animal(3), "-1", "-2"}, "777001")},
        {33, {{animal(33), "-1", animal(59)}, ""}}},
       false,
       "record 15 (line ?; animal " + animal(3) + ", sire -1, dam -2): animal " + animal(3) +
           " has an earlier record, record 3 (line ?)"},
      {"the file ends inside the last record", false, {}, true,
       "cannot read pedigree file 'ped.txt': the file ends inside record 60 (at " + animal(60) + "), after 2 of its 3 values"},
      {"yostra mode: two repeated animals", true,
       {{9, {{"3", "61", "62"}, ""}}, {30, {{"4", "61", "62"}, ""}}}, false, "has an earlier record, record"},
      {"a record that runs on over a blank line, before its own sire 0 and a later unreadable value", false,
       {{23, {{}, "777001 0\n \n\n-2 -3"}}, {50, {{"x", "-1", "-1"}, ""}}}, false,
       "cannot read pedigree file 'ped.txt': record 23 (line ?) holds 2 of the 3 values a record needs"},
      {"a value left by a record that runs on, after a repeated animal", false,
       {{14, {{animal(2), "-1", "-2"}, ""}}, {41, {{}, "777001\n-1\n-2,,5"}}}, false,
       "cannot read pedigree file 'ped.txt': record 41 (at 777001..-1) holds 2 of the 3 values a record needs"},
      {"an unreadable value on a later line of a record that runs on", false,
       {{30, {{}, "777001 -1\n? -2"}}}, false,
       "cannot read pedigree file 'ped.txt': record 30 (at 777001..?) holds the unreadable value '?'"},
  };
  for (const auto& c : cases) {
    std::vector<textrecord> records = c.yostra ? yostrapedigree(60, 8) : valid;
    for (const auto& [irec, changed] : c.changes) records[static_cast<std::size_t>(irec - 1)] = changed;
    if (c.cutlast) records.back() = {{}, records.back().values[0] + " " + records.back().values[1]};
    for (otherends ends : {otherends::none, otherends::mixed}) {
      const std::string dir = scratchdir("chunkedpedfault");
      const std::string text = messytext(records, {11, false, false, c.cutlast, ends});
      writefile(dir + "/ped.txt", text);
      auto readwith = [&](const tvxtest::readcut& sizes) {
        return stopoutcome(runinprocess([&] { tvxtest::readpedigreeat("ped.txt", c.yostra, 0, sizes); }, dir));
      };
      const std::string expected = readwith(whole);
      EXPECT_NE(expected.find("status 0"), 0u) << c.what;
      EXPECT_NE(tvxtest::joinedrecord(expected).find(withline(withline(c.message, text, "777001"), text, "777002")),
                std::string::npos)
          << c.what << ": " << expected;
      for (const tvxtest::readcut& cut : cuts) EXPECT_EQ(readwith(cut), expected) << c.what << "; " << describe(cut);
    }
  }
}

// A pedigree of the animals 11 .. 10 + n, all of base population -1, written in dir.
void writesimplepedigree(const std::string& dir, int n) {
  std::string text;
  for (int a = 11; a <= 10 + n; ++a) text += std::to_string(a) + " -1 -1\n";
  writefile(dir + "/ped.txt", text);
}

// n data records: an animal of the pedigree (or 0, or an ID without a record), a dam or 0, a
// herd, and two trait values among missing ones (-99), Fortran exponents and values near
// the code. The IDs without a record differ, so that the first in file order shows.
std::vector<textrecord> datarecords(int n, int nanimals, unsigned seed) {
  chooser c(seed);
  const std::vector<std::string> traits = {"-99", "-99.0", "3.5", "12", "1.05D+01", "-98.9", "-99.0000001", "0", "-9.9d1"};
  auto someid = [&] {
    const std::size_t k = c.pick(10);
    return k == 0 ? std::string("0")
           : k == 1 ? std::to_string(99000 + c.pick(1000))
                    : std::to_string(11 + c.pick(static_cast<std::size_t>(nanimals)));
  };
  std::vector<textrecord> records;
  for (int i = 0; i < n; ++i) {
    textrecord r;
    r.values = {someid(), someid(), "h" + std::to_string(c.pick(50)), c.from(traits), c.from(traits)};
    records.push_back(r);
  }
  return records;
}

// The IDs passed over as text to compare.
std::string passedtext(const passedover& p) {
  return "passed over " + std::to_string(p.npassed) + " of " + std::to_string(p.nids) + ", the first " +
         std::to_string(p.first);
}

// Reads the pedigree in dir and then its data file data.txt cut as sizes says; gives the
// presence flags set, as "ID:code", and the IDs passed over as passedtext gives them.
std::set<std::string> dataflags(const std::string& dir, const tvxtest::readcut& sizes) {
  const datamodel m = makedatamodel();
  tvxtest::pedresult ped = tvxtest::readpedigreeat(dir + "/ped.txt", false, m.efftrait.nefftr);
  workteam team;
  startteam(team, sizes.threads);
  const passedover passed = readdatafile(dir + "/data.txt", m.columns, -99.0f, m.efftrait, ped.idtocode,
                                         ped.individuals, team, tvxtest::sizesof(sizes)).passed;
  std::set<std::string> flags{passedtext(passed)};
  for (std::int32_t i = 1; i <= ped.individuals.n; ++i)
    for (std::int32_t code = 1; code <= m.efftrait.nefftr; ++code)
      if (ped.individuals.effecttrait[etindex(ped.individuals, i, code)] != 0)
        flags.insert(std::to_string(ped.individuals.orig[i]) + ":" + std::to_string(code));
  return flags;
}

TEST(ChunkedRead, DataFileCutAnywhereSetsTheFlagsOfOneRead) {
  const layout layouts[] = {{21, false, false, false}, {22, true, true, false}, {23, false, false, true},
                            {24, false, false, false, otherends::cr}, {25, false, true, true, otherends::mixed}};
  for (const layout& how : layouts) {
    const std::string dir = scratchdir("chunkeddata");
    writesimplepedigree(dir, 40);
    writefile(dir + "/data.txt", messytext(datarecords(200, 40, how.seed), how));
    const std::set<std::string> expected = dataflags(dir, whole);
    EXPECT_GT(expected.size(), 30u) << how.seed;
    for (const tvxtest::readcut& cut : cuts) EXPECT_EQ(dataflags(dir, cut), expected) << how.seed << "; " << describe(cut);
  }
}

TEST(ChunkedRead, FirstDataFaultInFileOrderWins) {
  struct testcase {
    const char* what;
    std::vector<std::pair<int, textrecord>> changes;  // record number (from 1) and what it becomes
    std::string err;                                  // after "cannot read data file 'data.txt': ";
                                                      // "(line ?)": the line of the value 777001
    bool cutlast = false;                             // the last record loses its last two values
  };
  const testcase cases[] = {
      {"a trait value before an ID",
       {{7, {{"777007", "0", "h", "NA", "1"}, ""}}, {30, {{"x", "0", "h", "1", "1"}, ""}}},
       "record 7 (at 777007..NA) holds the unreadable value 'NA' in column 4"},
      {"an ID before a trait value, after a record without animals whose traits are not read",
       {{5, {{"0", "0", "h", "NA", "NA"}, ""}}, {28, {{"777028", "1x", "h", "1", "1"}, ""}}, {70, {{"13", "0", "h", "1", "?"}, ""}}},
       "record 28 (at 777028..1x) holds the unreadable value '1x' in column 2"},
      {"an empty value across a line end",
       {{44, {{}, "777044 0 h,\n,7"}}, {90, {{"15", "0", "h", "1", "bad"}, ""}}},
       "record 44 (at 777044..,7) holds an empty value in column 4"},
      {"an empty last field, before the record's own unreadable ID and a later one",
       {{38, {{}, "777001 x,h,1.5,\r\n16 0 h 2 2"}}, {61, {{"y", "0", "h", "1", "1"}, ""}}},
       "record 38 (line ?) holds 4 of the 5 values a record needs"},
      {"a record that runs on over blank lines, after an empty ID",
       {{12, {{}, ",0,h,1,1"}}, {77, {{}, "777001\n\n0 h\n\n-99\n1,,7"}}},
       "record 12 (at ,0,h,1,1) holds an empty value in column 1"},
      {"a record that runs on over blank lines",
       {{77, {{}, "777001\n\n0 h\n\n-99\n1,,7"}}}, "record 77 (at 777001..-99) holds 4 of the 5 values a record needs"},
      {"the last record cut short", {}, "the file ends inside record 100 (at 777100), after 3 of its 5 values", true},
  };
  for (const auto& c : cases) {
    std::vector<textrecord> records = datarecords(100, 40, 31);
    for (const auto& [irec, changed] : c.changes) records[static_cast<std::size_t>(irec - 1)] = changed;
    if (c.cutlast) records.back() = {{}, "777100 " + records.back().values[1] + " h"};
    for (otherends ends : {otherends::none, otherends::mixed}) {
      const std::string dir = scratchdir("chunkeddatafault");
      writesimplepedigree(dir, 40);
      const std::string text = messytext(records, {32, false, false, c.cutlast, ends});
      writefile(dir + "/data.txt", text);
      // In dir: the warnings written before the fault of a file read whole go to its warning file.
      auto readwith = [&](const tvxtest::readcut& sizes) {
        return stopoutcome(runinprocess([&] { dataflags(dir, sizes); }, dir));
      };
      const std::string expected = readwith(whole);
      EXPECT_NE(expected.find("status 2"), std::string::npos) << c.what << ": " << expected;
      EXPECT_NE(expected.find("cannot read data file '" + dir + "/data.txt': " + withline(c.err, text, "777001")),
                std::string::npos)
          << c.what << ": " << expected;
      for (const tvxtest::readcut& cut : cuts) EXPECT_EQ(readwith(cut), expected) << c.what << "; " << describe(cut);
    }
  }
}

TEST(ChunkedRead, RecordThatRunsOnIsReportedAlikeAtEveryCut) {
  // Chunks of every size from one byte to the whole file, in blocks of three chunks, so that
  // each line end is a cut in turn: the record that runs on begins in one chunk and ends in
  // a later one, also after the lines of a chunk that the threads parse.
  struct testcase {
    const char* what;
    bool data;         // a data file (with a pedigree of 40 animals), else a pedigree
    std::string text;  // with LF line ends
    std::string err;   // after "cannot read <file> '<name>': "
  };
  const testcase cases[] = {
      {"pedigree", false, "1 -1 -2\n2 -1 -1\n3 1\n2\n\n4 3 -1\n5 4\n\n-1 9\n6 5 -1\n",
       "record 5 (line 7) holds 2 of the 3 values a record needs"},
      {"data file", true, "11 0 h 1 1\n12 0\nh 1 1\n\n13 0 h 1 1\n14 0 h\n\n1\n1,,7\n15 0 h 1 1\n",
       "record 4 (lines 6-8) holds 4 of the 5 values a record needs"},
      {"data file, the last record cut short", true, "11 0 h 1 1\n12 0\nh 1 1\n\n13 0 h 1 1\n14 0\n\nh\n",
       "the file ends inside record 4 (lines 6-8), after 3 of its 5 values"},
  };
  for (const auto& c : cases) {
    for (const std::string ends : {"\n", "\r\n", "\r"}) {
      const std::string text = withlineends(c.text, ends);
      const std::string dir = scratchdir("chunkedranon");
      const std::string name = c.data ? dir + "/data.txt" : "ped.txt";
      if (c.data) writesimplepedigree(dir, 40);
      writefile(dir + (c.data ? "/data.txt" : "/ped.txt"), text);
      auto readwith = [&](const tvxtest::readcut& sizes) {
        return stopoutcome(runinprocess(
            [&] {
              if (c.data)
                dataflags(dir, sizes);
              else
                tvxtest::readpedigreeat("ped.txt", false, 0, sizes);
            },
            dir));
      };
      const std::string expected = readwith(whole);
      const std::string file = c.data ? "data file" : "pedigree file";
      EXPECT_NE(expected.find("\nerr: Tessivondra: cannot read " + file + " '" + name + "': " + c.err + "\n"),
                std::string::npos)
          << c.what << ": " << expected;
      for (const tvxtest::readcut& cut : everycut(text.size()))
        EXPECT_EQ(readwith(cut), expected) << c.what << "; " << describe(cut);
    }
  }
}

// Reads the pedigree in dir and then the genotype file geno.txt cut as sizes says; gives the
// original IDs marked as genotyped, and the IDs passed over as passedtext gives them.
std::pair<std::vector<std::int32_t>, std::string> genotyped(const std::string& dir, const tvxtest::readcut& sizes) {
  tvxtest::pedresult ped = tvxtest::readpedigreeat(dir + "/ped.txt", false);
  workteam team;
  startteam(team, sizes.threads);
  const passedover passed = readgenofile(dir + "/geno.txt", plinkqualifier::none, ped.idtocode, ped.individuals, team,
                                         tvxtest::sizesof(sizes)).passed;
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 1; i <= ped.individuals.n; ++i)
    if (ped.individuals.genotyped[i] != 0) ids.push_back(ped.individuals.orig[i]);
  return {ids, passedtext(passed)};
}

TEST(ChunkedRead, GenotypeFileCutAnywhereMarksWhatOneReadMarks) {
  chooser c(41);
  std::vector<textrecord> records;
  // The first ID without a record stands well into the file, where the cuts fall.
  for (int i = 0; i < 150; ++i)
    records.push_back({{std::to_string(c.pick(4) == 0 && i >= 30 ? 5000 + i : 11 + static_cast<int>(c.pick(60)))}, ""});
  const std::string dir = scratchdir("chunkedgeno");
  writesimplepedigree(dir, 60);
  for (const layout& how : {layout{42, true, true, false}, layout{43, false, false, true},
                            layout{45, false, false, false, otherends::cr}, layout{46, false, true, true, otherends::mixed}}) {
    writefile(dir + "/geno.txt", messytext(records, how));
    const auto expected = genotyped(dir, whole);
    EXPECT_GT(expected.first.size(), 20u);
    EXPECT_EQ(expected.second, "passed over 28 of 150, the first 5036");
    for (const tvxtest::readcut& cut : cuts) EXPECT_EQ(genotyped(dir, cut), expected) << how.seed << "; " << describe(cut);
  }

  records[40] = {{"1.5"}, ""};
  records[110] = {{"ID"}, ""};
  const std::string text = messytext(records, {44, false, false, false});
  writefile(dir + "/geno.txt", text);
  auto readwith = [&](const tvxtest::readcut& sizes) { return stopoutcome(runinprocess([&] { genotyped(dir, sizes); })); };
  const std::string expected = readwith(whole);
  EXPECT_NE(expected.find("geno.txt' (read as the plain text form: its name holds neither '_tri' nor 'stream'): " +
                          withline("record 41 (at 1.5) holds the unreadable value '1.5'", text, "")),
            std::string::npos)
      << expected;
  for (const tvxtest::readcut& cut : cuts) EXPECT_EQ(readwith(cut), expected) << describe(cut);
}

// Which file a shapes case reads: the pedigree, the data file or the plain genotype list.
enum class shapedfile { pedigree, data, genotypes };

// The warnings of the shapes of the file of kind in dir (ped.txt, data.txt or geno.txt; the
// data and genotype files read against the pedigree ped.txt) read cut as sizes says, one a
// line.
std::string shapewarningsof(shapedfile kind, const std::string& dir, const tvxtest::readcut& sizes) {
  workteam team;
  startteam(team, sizes.threads);
  fileshapes shapes;
  if (kind == shapedfile::pedigree) {
    shapes = initialisebasepop(dir + "/ped.txt", false, team, tvxtest::sizesof(sizes)).shapes;
  } else if (kind == shapedfile::data) {
    const datamodel m = makedatamodel();
    tvxtest::pedresult ped = tvxtest::readpedigreeat(dir + "/ped.txt", false, m.efftrait.nefftr);
    shapes = readdatafile(dir + "/data.txt", m.columns, -99.0f, m.efftrait, ped.idtocode, ped.individuals, team,
                          tvxtest::sizesof(sizes)).shapes;
  } else {
    tvxtest::pedresult ped = tvxtest::readpedigreeat(dir + "/ped.txt", false);
    shapes = readgenofile(dir + "/geno.txt", plinkqualifier::none, ped.idtocode, ped.individuals, team,
                          tvxtest::sizesof(sizes)).shapes;
  }
  std::string out;
  for (const std::string& warning : shapewarnings(shapes)) out += warning + "\n";
  return out;
}

// The cuts a shapes case is read at: for a short text every cut (everycut), so that the
// first line unlike the others, and the first record wrapped, stand at a cut in turn; for a
// long one the tiny chunks of cuts.
std::vector<tvxtest::readcut> cutsfor(const std::string& text) {
  return text.size() <= 400 ? everycut(text.size()) : std::vector<tvxtest::readcut>(std::begin(cuts), std::end(cuts));
}

TEST(ChunkedRead, ShapesOfRecordsAreToldAlikeAtEveryCut) {
  struct testcase {
    const char* what;
    shapedfile kind;
    std::string text;      // with LF line ends
    std::string warnings;  // one a line; "<dir>": the folder of the file
  };
  const std::string ped = "pedigree file '<dir>/ped.txt'";
  const std::string data = "data file '<dir>/data.txt'";
  const std::string geno = "genotype file '<dir>/geno.txt' (read as the plain text form: its name holds neither '_tri' "
                           "nor 'stream')";
  const std::string past = ", where a record needs 5; the values past a record's 5th are not read (a decimal comma, a "
                           "blank inside a value, or a column the DATAFILE section does not list); ";
  // The first 70 records with a comment of 1 to 70 words after them, then 10 without.
  std::string commented;
  for (int k = 1; k <= 80; ++k) {
    commented += "0 0 h 1 1";
    for (int word = 1; k <= 70 && word <= k; ++word) commented += " w";
    commented += "\n";
  }
  const testcase cases[] = {
      {"a pedigree with a birth year, once left out and once with a further value", shapedfile::pedigree,
       "11 -1 -2 1990\n12 -1 -1 1990\n13 11 12 1991\n14 13 -3\n\n15 11 -1 1992\n16 13 15 1993 x\n17 12 14 1993\n",
       "WARNING: 2 of the 7 records of " + ped + " stand on lines of 3 or 5 values, where the others' lines hold 4 and "
       "a record needs 3; the values past a record's last are not read; the first is record 4 (line 4), on a line of 3 "
       "values\n"},
      {"a pedigree whose every line carries a birth year", shapedfile::pedigree,
       "11 -1 -2 1990\n12 -1 -1 1990\n\n13 11 12 1991\n", ""},
      {"comma-separated data, a value split in two by a decimal comma", shapedfile::data,
       "11,0,h,1.5,2\n12,0,h,1,5,2\n13,0,h,1.5,2\n",
       "WARNING: 1 of the 3 records of " + data + " stands on a line of 6 values" + past + "it is record 2 (line 2)\n"},
      {"decimal commas in both trait columns of every line", shapedfile::data,
       "11,0,h,1,5,2,5\n12,0,h,1,0,2,0\n\n13,0,h,3,5,-99\n",
       "WARNING: the 3 records of " + data + " stand on lines of 6 or 7 values" + past +
           "the first is record 1 (line 1), on a line of 7 values\n"},
      {"decimal commas in one column of most lines", shapedfile::data,
       "11,0,h,1,5,2\n12,0,h,12,2\n13,0,h,3,5,2\n14,0,h,4,5,1\n",
       "WARNING: 3 of the 4 records of " + data + " stand on lines of 6 values" + past + "the first is record 1 (line 1)\n"},
      {"spreadsheet rows: a value past the record is told, empty last fields are not", shapedfile::data,
       "11,0,h,1,1,\n12,0,h,1,1,x\n13,0,h,1,1,\n14,0,h,1,1,,\n",
       "WARNING: 1 of the 4 records of " + data + " stands on a line of 6 values" + past + "it is record 2 (line 2)\n"},
      {"rows whose last value is empty, with a blank after it, and a row with an empty last field", shapedfile::data,
       "0,0,h,1,,\n0,0,h,1,, \n0,0,h,1,1,\n", ""},
      {"exactly the declared columns, with blanks and tabs after them", shapedfile::data,
       "11 0 h 1 1  \n12 0 h 1 1\t\n\n13 0 h 1 1 \t \n", ""},
      {"records wrapped over lines, one after empty last fields", shapedfile::data,
       "11 0 h 1 1\n12 0 h 1\n1,,\n\n13 0\n\nh\n1 1\n14 0 h 1 1\n",
       "WARNING: 2 of the 4 records of " + data + " are wrapped over more than one line, where a record needs 5 "
       "values; they are read whole; the first is record 2 (lines 2-3)\n"},
      {"a value past the record on one line, and a wrapped record", shapedfile::data,
       "11 0 h 1 1\n12 0 h 1 1 7\n13 0\nh 1 1\n",
       "WARNING: 1 of the 3 records of " + data + " stands on a line of 6 values" + past + "it is record 2 (line 2)\n"
       "WARNING: 1 of the 3 records of " + data + " is wrapped over more than one line, where a record needs 5 "
       "values; it is read whole; the first is record 3 (lines 3-4)\n"},
      {"comments of 1 to 70 words on the first lines", shapedfile::data, commented,
       "WARNING: 70 of the 80 records of " + data + " stand on lines of other numbers of values" + past +
           "the first is record 1 (line 1), on a line of 6 values\n"},
      {"a counted genotype file read as a plain list", shapedfile::genotypes, "3 0\n11\n12\n\n13\n",
       "WARNING: 1 of the 4 records of " + geno + " stands on a line of 2 values, where the others' lines hold 1 and "
       "a record needs 1; the values past a record's last are not read; the first is record 1 (line 1)\n"},
  };
  for (const auto& c : cases) {
    for (const std::string ends : {"\n", "\r\n", "\r"}) {
      const std::string text = withlineends(c.text, ends);
      const std::string dir = scratchdir("chunkedshapes");
      writesimplepedigree(dir, 40);
      const char* name = c.kind == shapedfile::pedigree ? "/ped.txt" : c.kind == shapedfile::data ? "/data.txt" : "/geno.txt";
      writefile(dir + name, text);
      std::string expected = c.warnings;
      for (std::size_t at = expected.find("<dir>"); at != std::string::npos; at = expected.find("<dir>", at))
        expected.replace(at, 5, dir);
      EXPECT_EQ(shapewarningsof(c.kind, dir, whole), expected) << c.what;
      for (const tvxtest::readcut& cut : cutsfor(text))
        EXPECT_EQ(shapewarningsof(c.kind, dir, cut), expected) << c.what << "; " << describe(cut);
    }
  }
}

TEST(ChunkedRead, FaultFoundOnceTheFileIsReadComesAfterItsWarnings) {
  // The line that explains the fault is named before it, in yostra mode as in the default
  // mode, at every cut: the warnings on standard output and in the warning file, then the
  // fault.
  struct testcase {
    const char* what;
    shapedfile kind;       // the pedigree or the data file
    bool yostra;
    std::string text;      // with LF line ends
    std::string warnings;  // one a line; "<dir>": the folder of the file
    std::string fault;     // what standard output (the broken pedigree) or standard error ends with
  };
  const std::string data = "data file '<dir>/data.txt'";
  const testcase cases[] = {
      {"yostra mode: a line that holds two records", shapedfile::pedigree, true,
       "1 7 8\n2 7 8\n3 1 2\n4 1 2 5 1 2\n6 4 3\n",
       "WARNING: 1 of the 5 records of pedigree file 'ped.txt' stands on a line of 6 values, where the others' lines "
       "hold 3 and a record needs 3; the values past a record's last are not read; the first is record 4 (line 4)\n",
       "ERROR in pedigree file ped.txt, record 5 (line 5; animal 6, sire 4, dam 3): animal 6 is above the number of "
       "records 5\n"},
      {"a pedigree cut short after a line without its birth year", shapedfile::pedigree, false,
       "1 -1 -2 1990\n2 -1 -1\n3 1 2 1991\n\n4 3\n",
       "WARNING: 1 of the 3 records of pedigree file 'ped.txt' stands on a line of 3 values, where the others' lines "
       "hold 4 and a record needs 3; the values past a record's last are not read; the first is record 2 (line 2)\n",
       "Tessivondra: cannot read pedigree file 'ped.txt': the file ends inside record 4 (line 5), after 2 of its 3 "
       "values\n"},
      {"a data file cut short after a value past a record and a wrapped record", shapedfile::data, false,
       "11 0 h 1 1 9\n12 0\nh 1 1\n\n13 0 h 1 1\n14 0\n\nh\n",
       "WARNING: 1 of the 3 records of " + data + " stands on a line of 6 values, where a record needs 5; the values "
       "past a record's 5th are not read (a decimal comma, a blank inside a value, or a column the DATAFILE section "
       "does not list); it is record 1 (line 1)\n"
       "WARNING: 1 of the 3 records of " + data + " is wrapped over more than one line, where a record needs 5 "
       "values; it is read whole; the first is record 2 (lines 2-3)\n",
       "Tessivondra: cannot read " + data + ": the file ends inside record 4 (lines 6-8), after 3 of its 5 values\n"},
  };
  for (const auto& c : cases) {
    for (const std::string ends : {"\n", "\r\n", "\r"}) {
      const std::string text = withlineends(c.text, ends);
      const std::string dir = scratchdir("chunkedwarnedfault");
      writesimplepedigree(dir, 40);
      const bool pedigree = c.kind == shapedfile::pedigree;
      writefile(dir + (pedigree ? "/ped.txt" : "/data.txt"), text);
      std::string warnings = c.warnings;
      std::string fault = c.fault;
      for (std::string* t : {&warnings, &fault})
        for (std::size_t at = t->find("<dir>"); at != std::string::npos; at = t->find("<dir>", at))
          t->replace(at, 5, dir);
      auto readwith = [&](const tvxtest::readcut& sizes) {
        const tvxtest::stageresult r = runinprocess(
            [&] {
              if (pedigree)
                tvxtest::readpedigreeat("ped.txt", c.yostra, 0, sizes);
              else
                dataflags(dir, sizes);
            },
            dir);
        return stopoutcome(r) + "\nwarning file: " + tvxtest::readfile(dir + "/fort.9");
      };
      const std::string expected = readwith(whole);
      // The pedigree's count lines stand before the data file's warnings.
      const std::string out = expected.substr(0, expected.find("\nerr: "));
      const std::size_t first = out.find(" WARNING");
      ASSERT_NE(first, std::string::npos) << c.what << ": " << expected;
      EXPECT_EQ(tvxtest::withoutblanks(out.substr(first)),
                tvxtest::withoutblanks(warnings + (pedigree && c.yostra ? fault : "")))
          << c.what;
      EXPECT_NE(expected.find((pedigree && c.yostra ? "status 1" : "status 2\nout: ")), std::string::npos) << expected;
      if (!(pedigree && c.yostra)) {
        EXPECT_NE(expected.find("\nerr: " + fault + "\nwarning file: "), std::string::npos)
            << c.what << ": " << expected;
      }
      EXPECT_EQ(tvxtest::withoutblanks(expected.substr(expected.find("\nwarning file: ") + 15)),
                tvxtest::withoutblanks(warnings))
          << c.what;
      for (const tvxtest::readcut& cut : everycut(text.size()))
        EXPECT_EQ(readwith(cut), expected) << c.what << "; " << describe(cut);
    }
  }
}

}  // namespace
}  // namespace tvx
