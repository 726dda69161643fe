// The thread settings of the environment never make a run fail or change what it writes:
// an invalid OMP_NUM_THREADS counts as not set (and nothing is written to standard error
// about it), threads that cannot be had are done without, and a run with fewer threads than
// the user asked for, or by default than the cores it may use, says in one line how many it
// runs with and why. The seven-animal case runs as it runs on one thread, every output byte
// for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/threadplan.h"
#include "platform/workteam.h"
#include "support/busy.h"
#include "support/run.h"

namespace {

using tvxtest::fixture;
using tvxtest::readfile;

struct settingscase {
  const char* what;
  std::vector<std::string> environment;
  long long addresslimit;   // -1: none
  std::string firstline;    // the line before the one-thread run's output; its start when it ends in "..."
  int busy = 0;             // processes of the test's own session that keep a core busy meanwhile
  long long cpulimit = -1;  // soft limit of processor time in seconds; -1: none
  // The line of the default threads (runresult::threadsline); not set where it depends on
  // the other work of the machine.
  std::optional<std::string> threadsline = std::nullopt;
};

TEST(ThreadSettings, RunsAsOnOneThreadWhateverTheEnvironmentGives) {
  // A run asked for more threads than it starts has the most the program starts, or fewer
  // under an address-space limit that this process (and so the run) may have been given.
  const std::string most = std::to_string(std::min<std::size_t>(tvx::mostthreads, tvx::threadsthelimitallows()));
  // The default's lines, on a machine of more than one core (on one a run has what it may use).
  const int cores = tvx::readmachinecores().usable;
  const auto ifcores = [&](const std::string& line) { return cores > 1 ? line : std::string(); };
  const std::string of = " of " + std::to_string(cores) + " cores (";
  const std::vector<settingscase> cases = {
      {"empty", {"OMP_NUM_THREADS="}, -1, ""},
      {"zero", {"OMP_NUM_THREADS=0"}, -1, ""},
      {"a word", {"OMP_NUM_THREADS=abc"}, -1, ""},
      {"negative", {"OMP_NUM_THREADS=-1"}, -1, ""},
      {"a list with a word", {"OMP_NUM_THREADS=4,x"}, -1, ""},
      {"invalid dynamic and wait policy", {"OMP_DYNAMIC=maybe", "OMP_WAIT_POLICY=spin"}, -1, ""},
      {"active waiting", {"OMP_NUM_THREADS=3", "OMP_WAIT_POLICY=active"}, -1, ""},
      {"passive waiting, dynamic", {"OMP_WAIT_POLICY=passive", "OMP_DYNAMIC=true"}, -1, ""},
      {"dynamic off", {"OMP_DYNAMIC=false", "OMP_NUM_THREADS"}, -1, ""},
      {"far more than any machine", {"OMP_NUM_THREADS=2147483647"}, -1,
       "  Running with " + most + " threads (OMP_NUM_THREADS asks for 2147483647)", 0, -1, ""},
      {"beyond any 64-bit number, told as written", {"OMP_NUM_THREADS=099999999999999999999,2"}, -1,
       "  Running with " + most + " threads (OMP_NUM_THREADS asks for 99999999999999999999)"},
      {"eight under a 32 MB address limit", {"OMP_NUM_THREADS=8"}, 32 << 20, "  Running with ..."},
      {"the default under a 32 MB address limit", {"OMP_NUM_THREADS"}, 32 << 20,
       ifcores("  Running with 1" + of + "an address-space limit holds no more threads)"), 0, -1, ""},
      {"the default beside a busy process on every core of its own session", {"OMP_NUM_THREADS"}, -1, "", cores, -1,
       ifcores("  Running with 1" + of + "other work takes the rest)")},
      {"dynamic off beside them", {"OMP_NUM_THREADS", "OMP_DYNAMIC=false"}, -1, "", cores, -1, ""},
      {"the default under a limit of processor time", {"OMP_NUM_THREADS"}, -1, "", 0, 3600,
       ifcores("  Running with 1 thread (a limit of processor time is set; see OMP_NUM_THREADS)")},
      {"a number under a limit of processor time", {"OMP_NUM_THREADS=2"}, -1, "", 0, 3600, ""},
  };
  const std::string expectedout = readfile(fixture("e2e/seven/expected/stdout.txt"));
  for (const settingscase& c : cases) {
    SCOPED_TRACE(c.what);
    // The sanitizers reserve more address space than any such limit leaves.
    if (c.addresslimit >= 0 && tvxtest::sanitizedbuild) continue;
    const std::string dir = tvxtest::sevenfolder("threadsettings");
    tvxtest::runoptions options;
    options.environment = c.environment;
    options.addresslimit = c.addresslimit;
    options.cpulimit = c.cpulimit;
    const tvxtest::busymachine busy(c.busy);
    const tvxtest::runresult r = tvxtest::runprogramwith({"seven.inp"}, dir, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (c.threadsline) {
      EXPECT_EQ(r.threadsline, *c.threadsline);
    }
    std::string out = r.out;
    if (!c.firstline.empty()) {
      const std::size_t end = out.find('\n');
      ASSERT_NE(end, std::string::npos) << out;
      const std::string line = out.substr(0, end);
      const bool prefix = c.firstline.size() > 3 && c.firstline.compare(c.firstline.size() - 3, 3, "...") == 0;
      if (prefix)
        EXPECT_EQ(line.rfind(c.firstline.substr(0, c.firstline.size() - 3), 0), 0u) << line;
      else
        EXPECT_EQ(line, c.firstline);
      out.erase(0, end + 1);
    }
    EXPECT_EQ(out, expectedout);
    for (const char* output : tvxtest::runfiles)
      EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output))) << output;
  }
}

}  // namespace
