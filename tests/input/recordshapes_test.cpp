// The tally of the shapes of a file's records and its warnings, on tallies made by hand: the
// usual number of values is the most records' (of two alike, the first met), parts add up
// with their lines and records moved on, and a file of more numbers of values than the tally
// keeps apart is still told whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/recordshapes.h"

namespace tvx {
namespace {

// A file of needed values a record whose tally is shapes, named 'f.txt'.
fileshapes named(const recordshapes& shapes, std::int32_t needed) { return {"data file 'f.txt'", needed, shapes}; }

TEST(RecordShapes, UsualNumberAndTheFirstRecordApart) {
  recordshapes shapes;
  noterun(shapes, 4, 2, 0);   // records 1-2, lines 1-2
  noterun(shapes, 3, 2, 2);   // records 3-4, lines 3-4
  noterun(shapes, 4, 1, 5);   // record 5, line 6
  EXPECT_EQ(usualvalues(shapes), 4);
  EXPECT_EQ(shapewarnings(named(shapes, 3)),
            std::vector<std::string>{"WARNING: 2 of the 5 records of data file 'f.txt' stand on lines of 3 values, "
                                     "where the others' lines hold 4 and a record needs 3; the values past a "
                                     "record's last are not read; the first is record 3 (line 3)"});
  // Two numbers alike: the first met is the usual one.
  recordshapes tie;
  noterun(tie, 5, 1, 0);
  noterun(tie, 6, 1, 1);
  EXPECT_EQ(usualvalues(tie), 5);
}

TEST(RecordShapes, PartsAddUpInFileOrder) {
  // The second part's records and lines follow those of the first.
  recordshapes first;
  noterun(first, 5, 10, 0);
  notewrapped(first, 10, 11);
  recordshapes second;
  noterun(second, 5, 3, 0);
  noterun(second, 6, 1, 3);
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

TEST(RecordShapes, ManyNumbersOfValuesAreToldTogether) {
  // Lines of 1 to 100 values, one record each, after 200 records of 3: the numbers beyond
  // those the tally keeps apart are counted together, and every record apart is counted.
  recordshapes shapes;
  noterun(shapes, 3, 200, 0);
  for (std::int32_t values = 1; values <= 100; ++values)
    if (values != 3) noterun(shapes, values, 1, 200 + values);
  EXPECT_LE(shapes.oneline.size(), mostshapes + 1);
  EXPECT_EQ(shapewarnings(named(shapes, 1)),
            std::vector<std::string>{"WARNING: 99 of the 299 records of data file 'f.txt' stand on lines of other "
                                     "numbers of values, where the others' lines hold 3 and a record needs 1; the "
                                     "values past a record's last are not read; the first is record 201 (line 202), "
                                     "on a line of 1 value"});
}

}  // namespace
}  // namespace tvx
