// The settings record's qualifier table, and the settings a file gives that sets nothing.
#include "instruction/settings.h"

#include <gtest/gtest.h>

#include "platform/textfmt.h"
#include "instruction/instrtest.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::runinprocess;

// A file of sections that set nothing leaves every setting as a file without those sections
// gives it: no file names (which is not the same as blank names), blank residual and table
// file names, the working directory as the temporary directory, one trait group, no label
// tables and no content-line tables.
TEST(Settings, FileThatSetsNothing) {
  const instructionreader r = tvxtest::passtext("model\nend\n");
  const instructionsettings& s = r.settings;
  for (const std::string* field : {&s.pedfile, &s.datafile, &s.ermfile, &s.parfile, &s.ermpedfile, &s.inbrfile,
                                   &s.impfile, &s.dhfile}) {
    EXPECT_EQ(*field, std::string(200, '\0'));
    EXPECT_FALSE(isblank(*field));
    EXPECT_TRUE(holdsnoname(*field));
  }
  EXPECT_EQ(s.resfile, std::string(200, ' '));
  EXPECT_EQ(s.tablefile, std::string(200, ' '));
  EXPECT_EQ(s.tmpdir, "." + std::string(199, ' '));
  EXPECT_EQ(s.numtraitgroups, 1);
  EXPECT_FALSE(s.snpfiles.allocated);
  EXPECT_FALSE(s.regfiles.allocated);
  EXPECT_EQ(s.cvmatrixfiles.count(), 0);
  EXPECT_EQ(s.npedcolumns, 0);
  EXPECT_EQ(s.combinations.nrows, 0);
  EXPECT_EQ(s.datcoltrait.nrows, 0);
  EXPECT_EQ(s.pedfieldtype.count(), 2);  // one entry per logical line, all 0
  EXPECT_EQ(s.pedfieldtype.values, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(s.qualifiervalues.ncols, 10);
  EXPECT_EQ(genotypefilename(s, keywordflags{}), std::string(200, '\0'));
}

TEST(Settings, QualifierTableHoldsOnlyWhatIsSet) {
  qualifiertable t;
  sizequalifiers(t, 999999999);  // a huge label number costs nothing
  EXPECT_EQ(qualifiervalue(t, 75, 999999999), std::string(19, ' '));
  setqualifiervalue(t, 116, 1, "b");
  setqualifiervalue(t, 117, 1, "a-text-longer-than-nineteen");
  EXPECT_EQ(qualifiervalue(t, 116, 1), "b" + std::string(18, ' '));
  EXPECT_EQ(qualifiervalue(t, 117, 1), "a-text-longer-than-");
  EXPECT_EQ(t.entries.size(), 2u);

  auto outside = runinprocess([&] { qualifiervalue(t, 201, 1); });
  EXPECT_EQ(outside.status, 2);
  EXPECT_EQ(outside.kind, stopkind::internal);
  EXPECT_EQ(outside.err, "Tessivondra: internal error: qualifier table entry (201, 1) outside 200 x 999999999\n");
  // Before the sizing step the table has no column.
  auto unsized = runinprocess([] { qualifiervalue(qualifiertable{}, 1, 1); });
  EXPECT_EQ(unsized.status, 2);
  EXPECT_EQ(unsized.err, "Tessivondra: internal error: qualifier table entry (1, 1) outside 200 x 0\n");
}

}  // namespace
}  // namespace tvx
