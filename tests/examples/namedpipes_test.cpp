// The whole program with its one-pass inputs coming through named pipes, as from a shell's
// process substitution or a producer program: the genotype file (also in its counted stream
// form), the data file and, in yostra mode, the solver code file. Every output must equal,
// byte for byte, that of the same run on regular files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/namedpipe.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using tvxtest::readfile;

using filetexts = std::map<std::string, std::string>;

// The inputs of bundled example name, by file name.
filetexts exampleinputs(const std::string& name) {
  filetexts inputs;
  for (const auto& e : fs::directory_iterator(std::string(TVX_EXAMPLES) + "/" + name))
    inputs[e.path().filename().string()] = readfile(e.path().string());
  return inputs;
}

// Runs the program on example.inp in a new folder holding inputs; the files named in piped
// are named pipes that a writer fills while the program reads them.
tvxtest::runoutputs runwith(const filetexts& inputs, const std::set<std::string>& piped) {
  const std::string dir = tvxtest::scratchdir("pipedrun");
  std::vector<tvxtest::pipewriter> writers;
  for (const auto& [name, text] : inputs) {
    if (piped.count(name))
      writers.push_back(tvxtest::startpipewriter(dir + "/" + name, text));
    else
      tvxtest::writefile(dir + "/" + name, text);
  }
  std::set<std::string> given;
  for (const auto& [name, text] : inputs) given.insert(name);
  tvxtest::runoutputs got = tvxtest::runandcollect({"example.inp"}, dir, given);
  for (const auto& w : writers) EXPECT_TRUE(tvxtest::endpipewriter(w)) << w.path << " was not read to its end";
  return got;
}

// The genotype file of example name in the counted stream form: the count, a number not
// used, then the IDs as 32-bit little-endian integers; the instruction file names it.
filetexts withgenotypestream(const std::string& name) {
  filetexts inputs = exampleinputs(name);
  std::vector<std::string> ids = tvxtest::lines(inputs.at("example_geno.txt"));
  std::string stream = tvxtest::int32le(static_cast<std::int32_t>(ids.size())) + tvxtest::int32le(0);
  for (const std::string& id : ids) stream += tvxtest::int32le(std::stoi(id));
  inputs.erase("example_geno.txt");
  inputs["example_geno.stream"] = stream;
  std::string& inp = inputs.at("example.inp");
  inp.replace(inp.find("example_geno.txt"), 16, "example_geno.stream");
  return inputs;
}

TEST(NamedPipes, OnePassInputsGiveTheOutputsOfRegularFiles) {
  struct testcase {
    const char* what;
    const char* example;
    filetexts inputs;
    std::set<std::string> piped;
  };
  const testcase cases[] = {
      {"genotype and data file", "default", exampleinputs("default"), {"example_geno.txt", "example_data.txt"}},
      {"genotype, data and solver code file", "yostra", exampleinputs("yostra"),
       {"example_geno.txt", "example_data.txt", "ysCodes.bin"}},
      {"counted genotype stream", "default", withgenotypestream("default"), {"example_geno.stream"}},
  };
  std::map<std::string, tvxtest::runoutputs> regular;
  for (const char* example : {"default", "yostra"}) {
    regular[example] = runwith(exampleinputs(example), {});
    ASSERT_EQ(regular[example].status, 0) << regular[example].err;
    ASSERT_EQ(regular[example].written.size(), 5u) << example;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tvxtest::runoutputs& want = regular.at(c.example);
    tvxtest::runoutputs got = runwith(c.inputs, c.piped);
    EXPECT_EQ(got.status, want.status) << got.err;
    EXPECT_EQ(got.err, want.err);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.written, want.written);
  }
}

}  // namespace
