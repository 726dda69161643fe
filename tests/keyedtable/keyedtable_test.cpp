// The keyed table: hash values and home slots, probing, the memory of the previous key,
// storing and looking up, the probe-count warning, and the ways a call ends the run, each
// watched in this process.
#include "keyedtable/keyedtable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/textfmt.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::readfile;
using tvxtest::runinprocess;
using tvxtest::scratchdir;

constexpr int slotlength = 32;

// A blank table of m slots of 32 characters (element 0 unused).
std::vector<std::string> blanktable(int m) {
  return std::vector<std::string>(m + 1, std::string(slotlength, ' '));
}

std::string padded(const std::string& s) { return fixtext(s, slotlength); }

// Numeric keys that all have home slot 789 in a table of 1000: 789, 1788, 2788, ...
std::string collidingkey(int k) { return k == 0 ? "789" : std::to_string(k * 1000 + 788); }

TEST(KeyedTable, HashValues) {
  struct row { std::string key; int h; };
  const row rows[] = {
      {"abc", 789},
      {"abcdefghij", 897123456},             // accumulators 8 9 7 1 2 3 4 5 6
      {"animal", 705978},                    // 0 0 0 7 0 5 9 7 8
      {"abc" + std::string(29, ' '), 709802222},  // trailing blanks take part: 7 0 9 8 0 2 2 2 2
      {"123", 123},
      {"  123", 123},
      {"007", 7},
      {"0", 0},
      {"999999999", 999999999},
      {"1 2", 920},                          // a blank inside: not numeric
      {"12 ", 902},                        // a trailing blank: not numeric
      {"-12", 590},                          // a sign: not numeric
      {"1234567890", 11345678},              // ten digits: not numeric
      {"\xE9", 3},                           // bytes above 127 count by their unsigned code
  };
  for (const row& r : rows) EXPECT_EQ(keyhash(r.key), r.h) << '"' << r.key << '"';
}

TEST(KeyedTable, HomeSlotsInABlankTable) {
  struct row { std::string key; int m; int slot; };
  const row rows[] = {
      {"abc", 1000, 789},
      {"abc", 100, 90},
      {"abcdefghij", 1000, 457},
      {"animal", 1000, 979},
      {"abc" + std::string(29, ' '), 1000, 223},
      {"123", 1000, 123},
      {"0", 1000, 1},          // hash 0
      {"1000", 1000, 1},       // hash equal to the size
      {"7", 1, 1},
  };
  for (const row& r : rows) {
    auto table = blanktable(r.m);
    keyedtablestate state;
    int count = 0;
    EXPECT_EQ(findkeyslot(r.key, table, r.m, state, &count), r.slot) << r.key << " in " << r.m;
    EXPECT_EQ(table[r.slot], padded(r.key));
    EXPECT_EQ(count, 1);
  }
}

TEST(KeyedTable, ProbesPastOccupiedSlots) {
  auto table = blanktable(1000);
  for (int s : {789, 813, 837}) table[s] = padded("zzz");
  keyedtablestate state;
  int count = 3;  // a count: the first call leaves the table as it is
  EXPECT_EQ(findkeyslot("abc", table, 1000, state, &count), 861);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(findkeyslot("zzz", table, 1000, state, &count), 222);  // its own home slot is free
  EXPECT_EQ(count, 5);
}

TEST(KeyedTable, EveryFiftiethProbeMovesOneSlotFurther) {
  auto table = blanktable(1000);
  keyedtablestate state;
  int count = 0;
  std::vector<int> slots;
  for (int k = 0; k < 52; ++k) slots.push_back(findkeyslot(collidingkey(k), table, 1000, state, &count));
  EXPECT_EQ(std::vector<int>(slots.begin(), slots.begin() + 4), (std::vector<int>{789, 813, 837, 861}));
  EXPECT_EQ(slots[9], 5);    // the step wraps past the end
  EXPECT_EQ(slots[49], 965);
  EXPECT_EQ(slots[50], 990);  // 965 + 24 + 1
  EXPECT_EQ(slots[51], 14);
  EXPECT_EQ(count, 52);
  // Found again at the same slots, with no change of the count.
  for (int k = 0; k < 52; ++k) EXPECT_EQ(findkeyslot(collidingkey(k), table, 1000, state, &count), slots[k]);
  EXPECT_EQ(count, 52);
}

TEST(KeyedTable, RemembersThePreviousKeyOfTheSameTable) {
  auto table = blanktable(1000);
  keyedtablestate state;
  ASSERT_EQ(findkeyslot("abc", table, 1000, state), 789);
  table[789] = padded("xyz");  // changed behind the table's back: only memory can answer
  EXPECT_EQ(findkeyslot("abc", table, 1000, state), 789);
  EXPECT_EQ(findkeyslot("abc   ", table, 1000, state), 789);  // equal once padded
  // A blank key clears the memory: the key is looked up again and stored anew.
  EXPECT_EQ(findkeyslot("   ", table, 1000, state), 0);
  EXPECT_EQ(findkeyslot("abc", table, 1000, state), 813);
}

TEST(KeyedTable, MemoryNeverAnswersForAnotherTable) {
  auto first = blanktable(1000);
  auto second = blanktable(1000);
  keyedtablestate firststate;
  keyedtablestate secondstate;
  int firstcount = 0;
  int secondcount = 1;
  second[789] = padded("qqq");
  ASSERT_EQ(findkeyslot("abc", first, 1000, firststate, &firstcount), 789);
  EXPECT_EQ(findkeyslot("abc", second, 1000, secondstate, &secondcount), 813);
  EXPECT_EQ(second[789], padded("qqq"));
  EXPECT_EQ(second[813], padded("abc"));
  EXPECT_EQ(secondcount, 2);
  // An absent key in the first table is not found through the second table's memory.
  ASSERT_EQ(findkeyslot("animal", second, 1000, secondstate, &secondcount), 979);
  EXPECT_EQ(findkeyslot("animal", first, 1000, firststate, &firstcount, false), 0);
  EXPECT_EQ(first[979], padded(""));
}

TEST(KeyedTable, LookupWithStoringOff) {
  auto table = blanktable(1000);
  keyedtablestate state;
  int count = 0;
  ASSERT_EQ(findkeyslot("abc", table, 1000, state, &count), 789);
  const auto before = table;
  EXPECT_EQ(findkeyslot("animal", table, 1000, state, &count, false), 0);
  EXPECT_EQ(findkeyslot("animal", table, 1000, state, &count, false), 0);
  EXPECT_EQ(findkeyslot("abc", table, 1000, state, &count, false), 789);
  EXPECT_EQ(table, before);
  EXPECT_EQ(count, 1);
}

TEST(KeyedTable, BlankKeysAreNeverStored) {
  for (std::string key : {std::string(), std::string(" "), std::string(32, ' '), std::string(40, ' ')}) {
    auto table = blanktable(100);
    keyedtablestate state;
    int count = 0;
    EXPECT_EQ(findkeyslot(key, table, 100, state, &count), 0) << key.size();
    EXPECT_EQ(findkeyslot(key, table, 100, state, &count), 0) << key.size();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(table, blanktable(100));
  }
}

TEST(KeyedTable, FirstCallBlanksTheTableOnlyWhenItMayStoreWithNoCount) {
  struct row { bool givecount; int count; bool store; std::string key; bool blanked; };
  const row rows[] = {
      {false, 0, true, "abc", true},
      {true, 0, true, "abc", true},
      {true, 0, true, "   ", true},
      {true, 5, true, "abc", false},
      {true, 5, true, "   ", false},
      {false, 0, false, "abc", false},
  };
  for (const row& r : rows) {
    auto table = blanktable(100);
    table[5] = padded("kept");
    keyedtablestate state;
    int count = r.count;
    findkeyslot(r.key, table, 100, state, r.givecount ? &count : nullptr, r.store);
    EXPECT_EQ(table[5] == padded("kept"), !r.blanked) << r.givecount << r.count << r.store << r.key;
    // Only the first call of a table blanks it.
    table[5] = padded("kept");
    findkeyslot("x", table, 100, state);
    EXPECT_EQ(table[5], padded("kept"));
  }
}

// The warning is written once, at the first probe beyond 40 % of a table of more than 100
// slots; a table of 100 slots or fewer never gets it, however long the search.
TEST(KeyedTable, ProbeCountWarning) {
  struct warncase {
    const char* what;
    int nslots;
    std::vector<std::string> keys;  // stored one after the other
    std::string out;                // standard output
    std::string warnings;           // the warning file ("<missing>": none)
  };
  std::vector<std::string> collide1000, collide100;
  for (int k = 0; k < 405; ++k) collide1000.push_back(collidingkey(k));
  // Home slot 90 for every key; the last of 45 keys needs 69 probes, above 40 % of 100.
  for (int k = 0; k < 45; ++k) collide100.push_back(std::to_string(189 + 100 * k));
  const warncase cases[] = {
      {"1000 slots, 405 keys on one home slot", 1000, collide1000,
       "\n"
       "  WARNING : \n"
       "  hitrate in chash is higher than MAX_HITRATE:         401\n"
       "  increase array, PARAMETER max_opslag =        1000\n"
       "  this happens with CASE 401788\n",
       " WARNING : \n"
       " hitrate in chash is higher than MAX_HITRATE:        401\n"
       " increase array, PARAMETER max_opslag =       1000\n"
       " this happens with CASE 401788\n"},
      {"100 slots, 45 keys on one home slot", 100, collide100, "", "<missing>"},
  };
  for (const warncase& c : cases) {
    std::string dir = scratchdir("probecount");
    auto r = runinprocess(
        [&] {
          auto table = blanktable(c.nslots);
          keyedtablestate state;
          int count = 0;
          for (const std::string& key : c.keys) findkeyslot(key, table, c.nslots, state, &count);
        },
        dir);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(readfile(dir + "/fort.9"), c.warnings) << c.what;
  }
}

// The exit paths: each ends the run with its message on standard error.
TEST(KeyedTable, FailuresEndTheRun) {
  const std::string progline = std::string("Hoofdprogramma: ") + program_invocation_name + "\n";
  struct row {
    const char* what;
    std::function<void()> fn;
    int status;
    std::string err;  // lines before the program-name line
    std::string code;
    std::string out = "";
  };
  const row rows[] = {
      {"size 0",
       [] {
         std::vector<std::string> table(1);
         keyedtablestate state;
         findkeyslot("abc", table, 0, state);
       },
       255, "CHASH: Dimensie van opslag array <= 0:  0\n", " 1023"},
      {"key of 33 characters",
       [] {
         auto table = blanktable(100);
         keyedtablestate state;
         findkeyslot(std::string(33, 'k'), table, 100, state);
       },
       33, "CHASH: characterstring mag max. 32 characters omvatten.  33\n", "   33"},
      {"no match and no empty slot",
       [] {
         std::vector<std::string> table(11, padded("zzz"));
         keyedtablestate state;
         findkeyslot("abc", table, 10, state, nullptr, false);
       },
       11, "CHASH: Array too small, dimensies aanpassen bij string: abc  10  0\n", "   11"},
      {"size plus one of 256 whose low bits are 0",
       [] {
         std::vector<std::string> table(256, padded("zzz"));
         keyedtablestate state;
         findkeyslot("abc", table, 255, state, nullptr, false);
       },
       1, "CHASH: Array too small, dimensies aanpassen bij string: abc  255  0\n", "    1",
       // above 100 slots the long search is first reported
       "\n  WARNING : \n  hitrate in chash is higher than MAX_HITRATE:         103\n"
       "  increase array, PARAMETER max_opslag =         255\n  this happens with CASE abc\n"},
  };
  for (const row& r : rows) {
    auto res = runinprocess(r.fn, scratchdir("keyedtablefail"));
    EXPECT_EQ(res.status, r.status) << r.what;
    EXPECT_EQ(res.kind, stopkind::exitcode) << r.what;
    EXPECT_EQ(res.err, r.err + progline + " Hoofdprogramma wordt nu afgesloten met exitcode:" + r.code + "\n")
        << r.what;
    EXPECT_EQ(res.out, r.out) << r.what;
  }
}

TEST(KeyedTable, FullTableReportEndsTheRunWithTheSlotReached) {
  std::string dir = scratchdir("keyedtablefull");
  auto r = runinprocess(
      [] {
        auto table = blanktable(100);
        table[90] = padded("zzz");
        keyedtablestate state;
        int count = 96;  // above 95 % of 100
        findkeyslot("abc", table, 100, state, &count);
      },
      dir);
  EXPECT_EQ(r.status, 14);  // probe step from slot 90: (90 + 1023) mod 100 + 1
  auto out = tvxtest::lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  std::string when = out[0].substr(1, 24);
  EXPECT_EQ(out[0], " " + when + ": array in chash routine too small");
  EXPECT_EQ(out[1], "  variable found up to now          96");
  EXPECT_EQ(out[2], "  array size is now         100");
  EXPECT_EQ(out[3], "  array size should be at least 120% of number of expected variables");
  EXPECT_EQ(readfile(dir + "/fort.9"), when + ": array in chash routine too small\n"
                                              " variable found up to now         96\n"
                                              " array size is now       100\n"
                                              " array size should be at least 120% of number of expected variables\n");
  auto err = tvxtest::lines(r.err);
  ASSERT_EQ(err.size(), 3u) << r.err;
  EXPECT_EQ(err[0], "CHASH: " + when + " - array in chash routine too small.");
  EXPECT_EQ(err[2], " Hoofdprogramma wordt nu afgesloten met exitcode:   14");
}

TEST(KeyedTable, MisusedTableIsAnInternalError) {
  auto small = runinprocess([] {
    std::vector<std::string> table(50, padded(""));
    keyedtablestate state;
    findkeyslot("abc", table, 100, state);
  });
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.kind, stopkind::internal);
  EXPECT_EQ(small.err, "Tessivondra: internal error: keyed table of 50 elements used with 100 slots\n");
  auto narrow = runinprocess([] {
    std::vector<std::string> table(101, std::string(4, ' '));
    keyedtablestate state;
    findkeyslot("animal", table, 100, state);
  });
  EXPECT_EQ(narrow.status, 2);
  EXPECT_EQ(narrow.kind, stopkind::internal);
  EXPECT_EQ(narrow.err, "Tessivondra: internal error: keyed table slot of 4 characters for a key of 6\n");
}

}  // namespace
}  // namespace tvx
