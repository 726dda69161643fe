// The one-way flow of the code: a folder of src/ includes only its own headers and those of
// the layers below it, and a higher stage only through that stage's map header.
//
//   platform <- records <- instruction <- input <- analysis <- reports <- run
//   keyedtable stands beside them on platform; nothing includes it or run/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folders each folder may include, and the one header of a stage that others include.
const std::map<std::string, std::set<std::string>> allowed = {
    {"platform", {"platform"}},
    {"records", {"platform", "records"}},
    {"instruction", {"platform", "records", "instruction"}},
    {"input", {"platform", "records", "instruction", "input"}},
    {"analysis", {"platform", "records", "analysis"}},
    {"reports", {"platform", "records", "reports"}},
    {"run", {"platform", "records", "instruction", "input", "analysis", "reports", "run"}},
    {"keyedtable", {"platform", "keyedtable"}},
};
const std::map<std::string, std::string> stagemap = {
    {"instruction", "instruction/instruction.h"},
    {"input", "input/input.h"},
    {"analysis", "analysis/analysis.h"},
    {"reports", "reports/reports.h"},
};

TEST(Layers, EveryIncludeGoesDownOrStaysInItsFolder) {
  const std::regex include(R"(^\s*#include\s+"([a-z0-9]+)/([^"]+)\")");
  std::set<std::string> folders;
  for (const auto& entry : fs::recursive_directory_iterator(TVX_SOURCE)) {
    if (!entry.is_regular_file()) continue;
    const std::string folder = fs::relative(entry.path(), TVX_SOURCE).begin()->string();
    folders.insert(folder);
    ASSERT_TRUE(allowed.count(folder)) << "a folder the layer table does not know: " << folder;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const std::string where = entry.path().filename().string() + ": " + line;
      EXPECT_TRUE(allowed.at(folder).count(target)) << folder << " includes " << target << " in " << where;
      if (target != folder && stagemap.count(target)) {
        EXPECT_EQ(target + "/" + std::string(m[2]), stagemap.at(target)) << "past the stage's map in " << where;
      }
    }
  }
  EXPECT_EQ(folders.size(), allowed.size());
}

}  // namespace
