// The stops: each raising function's kind, status and standard-error line, and the end of a
// run that stopped.
#include "platform/stops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "support/run.h"

namespace tvx {
namespace {

// The stop that raise throws.
runstop caught(const std::function<void()>& raise) {
  // Returns the stop that raise throws; any other exception passes on to the test.
  try {
    raise();
  } catch (const runstop& stop) {
    return stop;
  }
  // No stop was thrown: the failure is recorded, and the status of -1, which no case expects,
  // fails the checks that follow as well.
  ADD_FAILURE() << "no stop raised";
  return runstop(stopkind::internal, -1, "");
}

TEST(Stops, EachStopCarriesItsKindStatusAndLineToTheEndOfTheRun) {
  struct tcase {
    const char* what;
    std::function<void()> raise;
    stopkind kind;
    int status;
    std::string line;
  };
  // A nonzero errno adds its system text after a colon, and 0 adds none. Only stoprun,
  // stopafterreport and stopwithstatus end with no line, with statuses 1, 1 and 7.
  const tcase cases[] = {
      {"own stop", [] { stoprun(); }, stopkind::programstop, 1, ""},
      {"input-error report", [] { stopafterreport(); }, stopkind::inputerror, 1, ""},
      {"input/output failure", [] { iofail("broken"); }, stopkind::iofailure, 2, "broken"},
      {"file failure with reason", [] { iofailfile("open", "pedigree file", "p.txt", ENOENT); },
       stopkind::iofailure, 2, "cannot open pedigree file 'p.txt': No such file or directory"},
      {"file failure without reason", [] { iofailfile("read", "data file", "d.txt", 0); }, stopkind::iofailure, 2,
       "cannot read data file 'd.txt'"},
      {"no name", [] { iofailnoname("genotype file"); }, stopkind::iofailure, 2, "no genotype file name given"},
      {"memory", [] { outofmemory("the Q matrix"); }, stopkind::nomemory, 2,
       "cannot allocate memory for the Q matrix"},
      {"internal", [] { internalerror("x"); }, stopkind::internal, 2, "internal error: x"},
      {"status of its own", [] { stopwithstatus(7); }, stopkind::exitcode, 7, ""},
  };
  for (const tcase& c : cases) {
    const runstop stop = caught(c.raise);
    EXPECT_EQ(stop.kind, c.kind) << c.what;
    EXPECT_EQ(stop.status, c.status) << c.what;
    EXPECT_EQ(stop.line, c.line) << c.what;
    // The end of the run: the line, if any, on standard error after "Tessivondra: ".
    auto run = tvxtest::runinprocess(c.raise);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.line.empty() ? "" : "Tessivondra: " + c.line + "\n") << c.what;
  }
}

TEST(Stops, ExceptionsNoStepTurnedIntoAStop) {
  // unexpectedstop turns what a step threw into a stop. A lambda that does not throw returns an
  // internal stop with status -1.
  auto stopof = [](const std::function<void()>& raise) {
    try {
      raise();
    } catch (...) {
      return unexpectedstop(std::current_exception());
    }
    return runstop(stopkind::internal, -1, "");
  };
  // std::bad_alloc becomes an out-of-memory stop with status 2 and no subject in its line.
  const runstop memory = stopof([] { throw std::bad_alloc(); });
  EXPECT_EQ(memory.kind, stopkind::nomemory);
  EXPECT_EQ(memory.status, 2);
  EXPECT_EQ(memory.line, "cannot allocate memory");
  // Any other std::exception becomes an internal stop carrying its what() text.
  const runstop other = stopof([] { throw std::runtime_error("odd"); });
  EXPECT_EQ(other.kind, stopkind::internal);
  EXPECT_EQ(other.line, "internal error: odd");
  // A runstop passes through with its line unchanged.
  const runstop passed = stopof([] { iofail("as raised"); });
  EXPECT_EQ(passed.line, "as raised");
}

TEST(Stops, ARunThatStopsEndsWithItsLineOnStandardErrorAndItsStatus) {
  auto failed = tvxtest::runinprocess([] {
    std::printf("before\n");
    iofail("cannot read x");
  });
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.kind, stopkind::iofailure);
  // What was printed before the failure stays in standard output.
  EXPECT_EQ(failed.out, "before\n");
  EXPECT_EQ(failed.err, "Tessivondra: cannot read x\n");
  auto stopped = tvxtest::runinprocess([] { stoprun(); });
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err, "");
  auto normal = tvxtest::runinprocess([] { std::printf("done\n"); });
  EXPECT_EQ(normal.status, 0);
  // A run that ends normally records no stop kind.
  EXPECT_FALSE(normal.kind.has_value());
  EXPECT_EQ(normal.out, "done\n");
}

}  // namespace
}  // namespace tvx
