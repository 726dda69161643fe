// The tally of the shapes of a file's records and its warnings, on tallies made by hand: the
// usual number of values is the most records' (of two alike, the first met), parts add up
// with their lines and records moved on, every number of values is counted apart however
// many there are, and the data file is told of the lines with values past a record's last
// whatever number most lines hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/recordshapes.h"

namespace tvx {
namespace {

// A file of needed values a record whose tally is shapes, named 'f.txt'; with listed, the
// data file, whose records' columns are listed.
fileshapes named(const recordshapes& shapes, std::int32_t needed, bool listed = false) {
  return {"data file 'f.txt'", needed, shapes, listed};
}

TEST(RecordShapes, UsualNumberAndTheFirstRecordApart) {
  recordshapes shapes;
  noterun(shapes, {4, true}, 2, 0);   // records 1-2, lines 1-2
  noterun(shapes, {3, false}, 2, 2);  // records 3-4, lines 3-4
  noterun(shapes, {4, false}, 1, 5);  // record 5, line 6: an empty last field counts as a value
  EXPECT_EQ(usualvalues(shapes), 4);
  EXPECT_EQ(shapewarnings(named(shapes, 3)),
            std::vector<std::string>{"WARNING: 2 of the 5 records of data file 'f.txt' stand on lines of 3 values, "
                                     "where the others' lines hold 4 and a record needs 3; the values past a "
                                     "record's last are not read; the first is record 3 (line 3)"});
  // Two numbers alike: the first met is the usual one.
  recordshapes tie;
  noterun(tie, {5, false}, 1, 0);
  noterun(tie, {6, true}, 1, 1);
  EXPECT_EQ(usualvalues(tie), 5);
}

TEST(RecordShapes, PartsAddUpInFileOrder) {
  // The second part's records and lines follow those of the first.
  recordshapes first;
  noterun(first, {5, false}, 10, 0);
  notewrapped(first, 10, 11);
  recordshapes second;
  noterun(second, {5, false}, 3, 0);
  noterun(second, {6, true}, 1, 3);
  notewrapped(second, 4, 6);
  recordshapes file;
  addshapes(file, first, 0);
  addshapes(file, second, 100);
  EXPECT_EQ(shapewarnings(named(file, 5)),
            (std::vector<std::string>{
                "WARNING: 1 of the 16 records of data file 'f.txt' stands on a line of 6 values, where the "
                "others' lines hold 5 and a record needs 5; the values past a record's last are not read; the "
                "first is record 15 (line 104)",
                "WARNING: 2 of the 16 records of data file 'f.txt' are wrapped over more than one line, where a "
                "record needs 5 values; they are read whole; the first is record 11 (lines 11-12)"}));
}

TEST(RecordShapes, EveryNumberOfValuesIsCountedApart) {
  // One record on each line of 7 to 106 values (a comment of many words), then 250 records
  // of 6: the usual number is 6 however many numbers came first.
  recordshapes shapes;
  for (std::int32_t values = 7; values <= 106; ++values) noterun(shapes, {values, true}, 1, values - 7);
  noterun(shapes, {6, false}, 250, 100);
  EXPECT_EQ(usualvalues(shapes), 6);
  EXPECT_EQ(shapewarnings(named(shapes, 6)),
            std::vector<std::string>{"WARNING: 100 of the 350 records of data file 'f.txt' stand on lines of other "
                                     "numbers of values, where the others' lines hold 6 and a record needs 6; the "
                                     "values past a record's last are not read; the first is record 1 (line 1), on a "
                                     "line of 7 values"});
  EXPECT_EQ(shapewarnings(named(shapes, 6, true)),
            std::vector<std::string>{"WARNING: 100 of the 350 records of data file 'f.txt' stand on lines of other "
                                     "numbers of values, where a record needs 6; the values past a record's 6th are "
                                     "not read (a decimal comma, a blank inside a value, or a column the DATAFILE "
                                     "section does not list); the first is record 1 (line 1), on a line of 7 values"});

  // Tens of thousands of numbers, each met twice, in parts added up: each keeps its count.
  constexpr std::int32_t many = 40000;
  recordshapes part[2];
  for (std::int32_t k = 0; k < 2 * many; ++k) noterun(part[k % 2], {1 + k % many, k % many > 0}, 1, k / 2);
  recordshapes file;
  addshapes(file, part[0], 0);
  addshapes(file, part[1], many);
  ASSERT_EQ(file.oneline.size(), static_cast<std::size_t>(many));
  EXPECT_EQ(file.records, 2 * many);
  for (const lineshape& s : file.oneline) EXPECT_EQ(s.records, 2) << s.form.values;
  EXPECT_EQ(usualvalues(file), 1);
}

TEST(RecordShapes, DataFileIsToldOfValuesPastARecord) {
  // Tallies of the data file whose records need 6 values, and the warning they give.
  struct testcase {
    const char* what;
    std::vector<std::pair<lineform, std::int64_t>> runs;  // records on lines of a form, one a line
    std::string warning;                                  // empty: none
  };
  const std::string past = ", where a record needs 6; the values past a record's 6th are not read (a decimal comma, a "
                           "blank inside a value, or a column the DATAFILE section does not list); ";
  const testcase cases[] = {
      {"every line", {{{8, true}, 20160}},
       "the 20160 records of data file 'f.txt' stand on lines of 8 values" + past + "the first is record 1 (line 1)"},
      {"most lines", {{{6, false}, 3}, {{7, true}, 12158}, {{6, false}, 7999}},
       "12158 of the 20160 records of data file 'f.txt' stand on lines of 7 values" + past +
           "the first is record 4 (line 4)"},
      {"the only record", {{{9, true}, 1}},
       "the only record of data file 'f.txt' stands on a line of 9 values" + past + "it is record 1 (line 1)"},
      {"one of several, among empty fields past the record", {{{6, false}, 2}, {{7, false}, 2}, {{7, true}, 1}},
       "1 of the 5 records of data file 'f.txt' stands on a line of 7 values" + past + "it is record 5 (line 5)"},
      {"two numbers of values", {{{6, false}, 1}, {{9, true}, 2}, {{7, true}, 1}},
       "3 of the 4 records of data file 'f.txt' stand on lines of 7 or 9 values" + past +
           "the first is record 2 (line 2), on a line of 9 values"},
      {"empty fields alone past the record", {{{6, false}, 2}, {{8, false}, 5}}, ""},
      {"lines unlike each other, none with a value past the record", {{{6, false}, 2}, {{7, false}, 1}}, ""},
  };
  for (const testcase& c : cases) {
    recordshapes shapes;
    std::int64_t line = 0;
    for (const auto& [form, count] : c.runs) {
      noterun(shapes, form, count, line);
      line += count;
    }
    EXPECT_EQ(shapewarnings(named(shapes, 6, true)),
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{"WARNING: " + c.warning})
        << c.what;
  }
}

}  // namespace
}  // namespace tvx
