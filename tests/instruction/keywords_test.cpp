// The keyword vocabulary: the codes later steps test by number, the gaps, the section
// names, and the lookup in both modes.
#include "instruction/keywords.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/textfmt.h"

namespace tvx {
namespace {

// Short names for the three lookup results, used in the expected rows below.
constexpr lookupresult found = lookupresult::found, toolong = lookupresult::toolong,
                      notfound = lookupresult::notfound;

// One name's result in both tables: its keyword code, its section number, and the lookup result in
// each table.
struct lookup {
  std::int32_t code, section;
  lookupresult inkeywords, insections;
};

// The same name is looked up in the keyword table and the section table. The cases below expect
// code 0 wherever the result is not found.
lookup both(std::string_view name) {
  const codelookup keyword = findcode(name, codetable::keywords);
  const codelookup section = findcode(name, codetable::sections);
  return {keyword.code, section.code, keyword.result, section.result};
}

TEST(Keywords, CodesTestedByNumber) {
  // code, keyword, the constant later steps use
  const std::vector<std::tuple<std::int32_t, const char*, std::int32_t>> pinned = {
      {2, "title", kw_title},         {7, "model", kw_model},           {9, "random", kw_random},
      {12, "combine", kw_combine},    {13, "cvrtable", kw_cvrtable},    {19, "tmpdir", kw_tmpdir},
      {22, "precon", kw_precon},      {24, "pedfile", kw_pedfile},      {25, "datafile", kw_datafile},
      {26, "parfile", kw_parfile},    {31, "resfile", kw_resfile},      {32, "missing", kw_missing},
      {36, "regfile", kw_regfile},    {39, "regparfile", kw_regparfile}, {43, "block", kw_block},
      {44, "g", kw_g},                {45, "cvmatrix", kw_cvmatrix},    {47, "and", kw_and},
      {49, "end", kw_end},            {52, "solving", kw_solving},      {54, "weight", kw_weight},
      {58, "ermfile", kw_ermfile},    {59, "construct", kw_construct},  {61, "ermpedfile", kw_ermpedfile},
      {69, "snpfile", kw_snpfile},    {70, "snpparfile", kw_snpparfile}, {75, "regtype", kw_regtype},
      {79, "snp", kw_snp},            {97, "traitebv", kw_traitebv},    {104, "inbrfile", kw_inbrfile},
      {110, "impfile", kw_impfile},   {116, "withinbl", kw_withinbl},   {117, "acrossbl", kw_acrossbl},
      {121, "dhfile", kw_dhfile},     {132, "varmodel", kw_varmodel},   {161, "yostra", kw_yostra},
      {168, "yssnp", kw_yssnp},       {195, "tessivondra", kw_tessivondra},
  };
  // Each pinned code is checked three ways: word to code, code to word, and the kw_ constant. Any
  // shift in the table shows up here.
  for (const auto& [code, keyword, constant] : pinned) {
    SCOPED_TRACE(keyword);
    EXPECT_EQ(keywordcode(keyword), code);
    EXPECT_EQ(keywordname(code), keyword);
    EXPECT_EQ(constant, code);
  }
}

TEST(Keywords, GapsCountAndSpelling) {
  // Codes with no keyword. Their names must be empty.
  const std::set<std::int32_t> gaps = {176, 177, 178, 179, 180, 186, 187, 196, 197, 198, 199, 200};
  std::int32_t used = 0;
  // Codes 1 to 200 minus the 12 gaps leave the 188 keywords checked below.
  for (std::int32_t c = 1; c <= 200; ++c) {
    SCOPED_TRACE(c);
    if (gaps.count(c)) {
      EXPECT_EQ(keywordname(c), "");
      continue;
    }
    ++used;
    std::string_view kw = keywordname(c);
    // Every keyword is at most 16 characters of lower-case letters, digits and underscores.
    EXPECT_LE(kw.size(), 16u);
    EXPECT_EQ(kw.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string_view::npos);
    // A word listed at two codes maps back to only one of them, so the round trip fails for the
    // other.
    EXPECT_EQ(keywordcode(kw), c) << "keyword listed twice: " << kw;
  }
  EXPECT_EQ(used, nkeywords);
  EXPECT_EQ(used, 188);
  // Codes just outside 1..200 give an empty name.
  EXPECT_EQ(keywordname(0), "");
  EXPECT_EQ(keywordname(201), "");
}

TEST(Keywords, SectionNames) {
  // section number, section name, keyword code of the same word
  const std::vector<std::tuple<std::int32_t, const char*, std::int32_t>> sections = {
      {1, "title", 2},        {2, "model", 7},       {3, "combine", 12},   {4, "tmpdir", 19},
      {5, "precon", 22},      {6, "pedfile", 24},    {7, "datafile", 25},  {8, "parfile", 26},
      {9, "resfile", 31},     {10, "regfile", 36},   {11, "cvmatrix", 45}, {12, "solving", 52},
      {13, "ermfile", 58},    {14, "end", 49},       {15, "ermpedfile", 61}, {16, "snpfile", 69},
      {17, "snpparfile", 70}, {18, "varmodel", 132}, {20, "cvrtable", 13}, {21, "traitebv", 97},
      {22, "inbrfile", 104},  {23, "impfile", 110},  {24, "dhfile", 121},  {25, "regparfile", 39},
  };
  // Each section word is found in both tables. Its section number differs from its keyword code,
  // for example model is section 2 but keyword 7.
  for (const auto& [number, name, code] : sections) {
    SCOPED_TRACE(name);
    lookup r = both(name);
    EXPECT_EQ(r.section, number);
    EXPECT_EQ(r.code, code);
    EXPECT_TRUE(issectionname(name));
  }
  std::int32_t named = 0;
  // Counting over 1..200 finds exactly the 24 listed sections, so section 19 is the only gap among
  // them.
  for (std::int32_t s = 1; s <= 200; ++s) named += sectionname(s).empty() ? 0 : 1;
  EXPECT_EQ(named, 24);
  EXPECT_EQ(sectionname(19), "");
}

TEST(Keywords, LookupEdgeCases) {
  struct edge {
    std::string name;
    lookup expected;  // code, section number, result in the keyword and in the section table
  };
  // Lookup is case sensitive. Trailing blanks are ignored, even beyond the 30-character limit as
  // "model" plus 30 blanks shows, but a leading blank is not. Thirty-one letters give toolong
  // while thirty give notfound. weight, g and and are keywords but not sections. Empty and
  // all-blank names are not found.
  const std::vector<edge> cases = {
      {"model", {7, 2, found, found}},
      {"varmodel", {132, 18, found, found}},
      {"end", {49, 14, found, found}},
      {"Model", {0, 0, notfound, notfound}},
      {"MODEL", {0, 0, notfound, notfound}},
      {"model    ", {7, 2, found, found}},
      {" model", {0, 0, notfound, notfound}},
      {std::string(31, 'a'), {0, 0, toolong, toolong}},
      {"model" + std::string(30, ' '), {7, 2, found, found}},
      {std::string(30, 'a'), {0, 0, notfound, notfound}},
      {"weight", {54, 0, found, notfound}},
      {"g", {44, 0, found, notfound}},
      {"and", {47, 0, found, notfound}},
      {"", {0, 0, notfound, notfound}},
      {"    ", {0, 0, notfound, notfound}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.name + "'");
    lookup r = both(c.name);
    // The code and section number are checked apart from the results, so a found result with a
    // wrong code fails.
    EXPECT_EQ(r.code, c.expected.code);
    EXPECT_EQ(r.section, c.expected.section);
    EXPECT_EQ(r.inkeywords, c.expected.inkeywords);
    EXPECT_EQ(r.insections, c.expected.insections);
  }
}

}  // namespace
}  // namespace tvx
