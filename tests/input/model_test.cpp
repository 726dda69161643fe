// The genetic effects, effect-trait codes and data-file columns from the MODEL section,
// and the missing-value code.
#include <gtest/gtest.h>

#include "platform/textfmt.h"
#include "input/input.h"
#include "input/instrbuild.h"
#include "support/run.h"

namespace tvx {
namespace {

using tvxtest::buildinstructions;
using tvxtest::runinprocess;

// Builds the instruction record with the test helper and passes it to readmodel. Because the
// helper skips the instruction reader's checks, the cases below can hold models that the reader
// would refuse.
modelcodes modelof(const std::vector<std::string>& lines) { return readmodel(buildinstructions(lines)); }

std::vector<std::string> labels(const typeefftrait& efftrait) {
  std::vector<std::string> out;
  for (std::int32_t c = 1; c <= efftrait.nefftr; ++c) out.emplace_back(trimright(efftrait.label[c]));
  return out;
}

// The traits bw and ww give 2 traits, and the genetic effects animal and dam give 2 effects. The
// pairs animal-bw, dam-bw and animal-ww get codes 1, 2 and 3 in the order they first appear, so
// nefftr is 3.
TEST(Model, WorkedExample) {
  const modelcodes model = modelof({"DATAFILE data.txt", "animal I", "dam I", "herd A", "litter I", "bw T", "ww T",
                                   "MODEL", "bw ~ herd random g(animal dam)", "ww ~ herd random g(animal)", "END"});
  const typeefftrait& et = model.efftrait;
  EXPECT_EQ(et.ntraits, 2);
  EXPECT_EQ(et.neffects, 2);
  EXPECT_EQ(et.nefftr, 3);
  EXPECT_EQ(labels(et), (std::vector<std::string>{"animal_bw", "dam_bw", "animal_ww"}));
  EXPECT_EQ(et.label[1], fixtext("animal_bw", 38));
  // Read in pairs, the values run (1,1), (2,1), (1,2). These match the effect and trait of codes
  // 1, 2 and 3: animal-bw, dam-bw and animal-ww.
  EXPECT_EQ(et.code2efftr.v, (std::vector<std::int32_t>{1, 1, 2, 1, 1, 2}));
  ASSERT_EQ(et.efftr2code.nrows, 3);
  ASSERT_EQ(et.efftr2code.ncols, 2);
  // Zero marks an effect-trait pair that has no code. For trait 1, effects 1 and 2 give codes 1
  // and 2; for trait 2, only effect 1 has a code, 3. Row 3 holds 0 under both traits.
  std::vector<std::int32_t> codes;  // by trait, then by effect
  for (std::int32_t t = 1; t <= 2; ++t)
    for (std::int32_t e = 1; e <= 3; ++e) codes.push_back(et.efftr2code(e, t));
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2, 0, 3, 0, 0}));
  // Each of the six DATAFILE content lines declares one field. The column tables start with an
  // unused entry 0.
  EXPECT_EQ(model.columns.nfields, 6);
  // animal and dam are fields 1 and 2 of the data record, and bw and ww are fields 5 and 6.
  EXPECT_EQ(model.columns.effect.values, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(model.columns.trait.values, (std::vector<std::int32_t>{0, 5, 6}));
}

TEST(Model, GeneticEffectsInsideGGroups) {
  const std::vector<std::string> head = {"DATAFILE data.txt", "animal I", "dam I", "sire I", "herd A", "bw T", "ww T",
                                         "e234567890123456789 I", "t234567890123456789 T", "MODEL"};
  struct testcase {
    const char* what;
    std::vector<std::string> model;
    std::vector<std::string> labels;
    // When false, the logical lines end with the last MODEL line. The walk then has to stop at the
    // end of the lines rather than at END.
    bool endline = true;  // an END line follows the MODEL lines
  };
  const testcase cases[] = {
      {"g without parenthesis", {"bw ~ g animal"}, {}},
      {"nested parentheses", {"bw ~ g(animal (dam) sire) herd"}, {"animal_bw", "dam_bw", "sire_bw"}},
      {"a closing parenthesis first keeps the group open", {"bw ~ g ) animal ( dam"}, {"animal_bw"}},
      {"keyword in capitals", {"bw ~ G(animal)"}, {"animal_bw"}},
      {"alphanumeric and real fields are no genetic effects", {"bw ~ g(herd ww animal)"}, {"animal_bw"}},
      {"one code per pair", {"bw ~ g(animal animal) g(animal) dam"}, {"animal_bw"}},
      {"codes by first appearance of the pair", {"bw ~ g(animal)", "ww ~ g(dam animal)"},
       {"animal_bw", "dam_ww", "animal_ww"}},
      {"a line opening with a keyword ends the walk", {"bw ~ g(animal)", "random ~ g(dam)", "ww ~ g(dam)"},
       {"animal_bw"}},
      {"a line without a trait adds nothing", {"5 ~ g(animal)", "bw ~ g(dam)"}, {"dam_bw"}},
      {"label cut at 38 characters", {"t234567890123456789 ~ g(e234567890123456789)"},
       {"e234567890123456789_t23456789012345678"}},
      {"walk ends at the last logical line", {"bw ~ g(animal)"}, {"animal_bw"}, false},
      {"MODEL section line is the last line", {}, {}, false},
  };
  // Each case is appended to the shared DATAFILE head and MODEL line, so field numbers and kinds
  // are the same in every case.
  for (const auto& c : cases) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), c.model.begin(), c.model.end());
    if (c.endline) lines.push_back("END");
    EXPECT_EQ(labels(modelof(lines).efftrait), c.labels) << c.what;
  }
}

// The walk over g groups stops at the line that opens with the keyword random, so ww gets no
// effect code (nefftr 1). It is still counted as a trait and gets its column, field 4 after animal
// 1, herd 2 and bw 3.
TEST(Model, TraitsGetColumnsAlsoBeyondTheWalk) {
  const modelcodes model = modelof({"DATAFILE data.txt", "animal I", "herd A", "bw T", "ww T", "MODEL",
                                    "bw ~ g(animal)", "random ~ g(animal)", "ww ~ g(animal)", "END"});
  EXPECT_EQ(model.efftrait.nefftr, 1);
  EXPECT_EQ(model.efftrait.ntraits, 2);
  EXPECT_EQ(model.columns.trait.values, (std::vector<std::int32_t>{0, 3, 4}));
}

TEST(Model, NamesOverEightCharactersAreUsedWhole) {
  // The instruction reader warns of such names, but two that share their first 8 characters
  // stay two fields.
  const modelcodes model = modelof({"DATAFILE data.txt", "animal I", "birthweight T", "birthweights T", "MODEL",
                                    "birthweights ~ g(animal)", "END"});
  // With birthweight as field 2 and birthweights as field 3, the longer name maps to column 3
  // rather than to the first name that shares its 8 leading characters.
  EXPECT_EQ(labels(model.efftrait), std::vector<std::string>{"animal_birthweights"});
  EXPECT_EQ(model.columns.trait.values, (std::vector<std::int32_t>{0, 3}));
}

TEST(Model, StopsOnTraitsAndColumnsTheDataFileCannotHold) {
  struct testcase {
    std::vector<std::string> lines;
    std::string out;
  };
  // In the first case bw is declared as an integer (I) and not a trait (T), so the MODEL trait has
  // no trait field. The other two split the fields over two DATAFILE sections, and the stop
  // reports the column computed for the field against the field count of a record.
  const testcase cases[] = {
      {{"DATAFILE d.txt", "animal I", "bw I", "MODEL", "bw ~ g(animal)", "END"},
       "  Trait not found in DATAFILE section. Check bw                 \n"},
      {{"DATAFILE a.txt", "animal I", "bw T", "DATAFILE b.txt", "ww T", "MODEL", "bw ~ g(animal)", "END"},
       " ERROR in DATAFILE section: column -2 of field animal lies outside the 3 fields of a data record\n"},
      {{"DATAFILE a.txt", "animal I", "bw T", "DATAFILE b.txt", "ww T", "MODEL", "bw ~ animal", "END"},
       " ERROR in DATAFILE section: column -1 of field bw lies outside the 3 fields of a data record\n"},
  };
  for (const auto& c : cases) {
    // runinprocess catches the stop, so each case checks the status (1), the stop kind and the
    // text written to standard output.
    auto r = runinprocess([&] { modelof(c.lines); });
    EXPECT_EQ(r.status, 1) << c.lines[2];
    EXPECT_EQ(r.kind, stopkind::programstop) << c.lines[2];
    // Free-format records are divided at blanks into lines of 80 characters.
    EXPECT_EQ(tvxtest::joinedrecord(r.out) + "\n", c.out);
  }
}

// Reads the missing-value code from an instruction record built without the reader's checks.
float missingof(const std::vector<std::string>& lines) { return readmissingvalue(buildinstructions(lines)); }

TEST(MissingValue, WordAfterTheKeyword) {
  struct testcase {
    const char* what;
    std::vector<std::string> lines;
    float value;
  };
  // The keyword is matched after the first word of a line and also in the form !missing. Each
  // later matching line overrides the earlier value, and without any keyword the value is 0.
  const testcase cases[] = {
      {"no keyword", {"OPTION x 5"}, 0.0f},
      {"integer value", {"OPTION missing -99"}, -99.0f},
      {"real value with exponent", {"OPTION missing 1.5E2"}, 150.0f},
      {"the later line counts", {"OPTION missing -99", "OPTION !missing 7"}, 7.0f},
      {"the first keyword of a line counts", {"OPTION missing 3 missing 4"}, 3.0f},
      {"the first word is never the keyword", {"missing 5"}, 0.0f},
      {"a word opening with a slash gives no value", {"OPTION missing 6", "OPTION missing /x"}, 6.0f},
      {"a slash ends the number", {"OPTION missing 12/x"}, 12.0f},
      {"a comma gives no value", {"OPTION missing 6", "OPTION missing , 8"}, 6.0f},
      {"a long word is read whole", {"OPTION missing 1234567890123456789012"}, 1234567890123456789012.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(missingof(c.lines), c.value) << c.what;
}

// An unreadable or absent value is an input failure, status 2, reported on standard error with the
// default file name run.inp. The line named is the 1-based logical line of the record, and a value
// over 40 characters is quoted by its first 40 characters plus its length.
TEST(MissingValue, UnreadableValueIsAnInputOutputFailure) {
  struct testcase {
    std::vector<std::string> lines;
    std::string err;
  };
  const testcase cases[] = {
      {{"OPTION missing ="}, "line 1 holds the unreadable missing-value code '='"},
      {{"OPTION x", "OPTION missing NA", "OPTION missing 5"}, "line 2 holds the unreadable missing-value code 'NA'"},
      {{"OPTION missing nan"}, "line 1 holds the unreadable missing-value code 'nan'"},
      {{"OPTION missing"}, "line 1 has no value after the keyword missing"},
      {{"OPTION missing " + std::string(45, 'x')},
       "line 1 holds the unreadable missing-value code '" + std::string(40, 'x') + "... (45 characters)'"},
  };
  for (const auto& c : cases) {
    auto r = runinprocess([&] { missingof(c.lines); });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.kind, stopkind::iofailure);
    EXPECT_EQ(r.err, "Tessivondra: cannot read instruction file 'run.inp': " + c.err + "\n");
  }
}

}  // namespace
}  // namespace tvx
