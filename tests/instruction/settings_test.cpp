// The settings record at program start and its qualifier table.
#include "instruction/settings.h"

#include <gtest/gtest.h>

#include "platform/textfmt.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::runchild;

TEST(Settings, ProgramStartValues) {
  const typedirinformation start;
  for (const std::string* field : {&start.pedfile, &start.datafile, &start.ermfile, &start.resfile,
                                   &start.tablefile, &start.tmpdir, &start.parfile}) {
    EXPECT_EQ(*field, std::string(200, '\0'));
    EXPECT_FALSE(isblank(*field));  // no name is not the same as a blank name
    EXPECT_TRUE(holdsnoname(*field));
  }
  EXPECT_EQ(start.missingvalue, 0.0f);
  EXPECT_FALSE(start.yostra);
  EXPECT_FALSE(start.snpfiles.allocated);
  EXPECT_FALSE(start.qualifier_values.allocated);
  EXPECT_FALSE(start.combinations.allocated);
  EXPECT_EQ(dirinformation.pedfile, std::string(200, '\0'));
}

TEST(Settings, QualifierTableHoldsOnlyWhatIsSet) {
  qualifiertable t;
  allocatequalifiers(t, 999999999);  // a huge label number costs nothing
  EXPECT_TRUE(t.allocated);
  EXPECT_EQ(qualifiervalue(t, 75, 999999999), std::string(19, ' '));
  setqualifiervalue(t, 116, 1, "b");
  setqualifiervalue(t, 117, 1, "a-text-longer-than-nineteen");
  EXPECT_EQ(qualifiervalue(t, 116, 1), "b" + std::string(18, ' '));
  EXPECT_EQ(qualifiervalue(t, 117, 1), "a-text-longer-than-");
  EXPECT_EQ(t.entries.size(), 2u);

  auto outside = runchild([&] { qualifiervalue(t, 201, 1); });
  EXPECT_EQ(outside.status, 2);
  EXPECT_EQ(outside.err, "Tessivondra: internal error: qualifier table entry (201, 1) outside 200 x 999999999\n");
  auto unallocated = runchild([] { qualifiervalue(qualifiertable{}, 1, 1); });
  EXPECT_EQ(unallocated.status, 2);
}

}  // namespace
}  // namespace tvx
