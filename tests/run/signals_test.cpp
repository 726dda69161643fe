// Signals a run gets from outside. A standard output whose reader has gone (`| head -c 1`)
// does not end the run: it writes every file as usual. SIGTERM, SIGINT, SIGHUP and SIGXCPU
// while a report is being written end the run by that signal and leave no temporary report
// file; so does the processor time of a soft limit running out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using tvxtest::fixture;
using tvxtest::readfile;

TEST(Signals, AClosedStandardOutputLeavesEveryFile) {
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    const std::string dir = tvxtest::sevenfolder("brokenpipe");
    tvxtest::runoptions options;
    options.brokenpipe = true;
    options.environment = {std::string("OMP_NUM_THREADS=") + threads};
    const tvxtest::runresult r = tvxtest::runprogramwith({"seven.inp"}, dir, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* output : tvxtest::runfiles)
      EXPECT_EQ(readfile(dir + "/" + output), readfile(fixture(std::string("e2e/seven/expected/") + output))) << output;
  }
}

// True when name is that of a report's temporary file: it ends in ".tmp".
bool temporaryname(const std::string& name) { return name.size() > 4 && name.ends_with(".tmp"); }

// True when name is that of a core file: it begins with "core", unless the system's core
// pattern says otherwise.
bool corename(const std::string& name) { return name.starts_with("core"); }

// The names of the files in dir that chosen picks.
std::vector<std::string> filesnamed(const std::string& dir, bool (*chosen)(const std::string&)) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (chosen(name)) names.push_back(name);
  }
  return names;
}

// What became of one run that was to get a signal while it wrote a report.
struct signalled {
  bool caught = false;  // the signal came while a report's temporary file was there
  int wstatus = 0;      // how the run ended (waitpid)
  std::string report;   // the temporary file it came during
};

// Runs the program on tvx.inp in dir on two threads; as soon as a report's temporary file
// appears, stops the run (SIGSTOP) and, if the file is still there, sends it signal and
// lets it go on. A run whose reports all came and went before it stopped is not caught.
signalled signalwhilereporting(const std::string& dir, int signal) {
  signalled got;
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
  std::string program = TVX_PROGRAM, input = "tvx.inp", threads = "OMP_NUM_THREADS=2";
  std::vector<char*> argv = {program.data(), input.data(), nullptr};
  std::vector<char*> envp = {threads.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The run starts with the signals at their default actions and let through, as from an
    // interactive shell, also when the tests were started with some ignored or blocked (by
    // nohup, or as a background job); the program keeps an ignore it inherits.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int reset : {SIGTERM, SIGINT, SIGHUP, SIGXCPU}) ::signal(reset, SIG_DFL);
    if (::chdir(dir.c_str()) != 0) std::_Exit(122);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::execve(program.c_str(), argv.data(), envp.data());
    std::_Exit(123);
  }
  EXPECT_GT(pid, 0);
  bool over = false;
  while (!over) {
    pollfd ready{watch, POLLIN, 0};
    ::poll(&ready, 1, 10);
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n && !over;) {
      const inotify_event& e = *reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
      const std::string name = e.len > 0 ? e.name : "";
      if (!temporaryname(name)) continue;
      ::kill(pid, SIGSTOP);
      if (::waitpid(pid, &got.wstatus, WUNTRACED) != pid || !WIFSTOPPED(got.wstatus)) {
        over = true;  // it ended before it stopped
      } else if (tvxtest::fileexists(dir + "/" + name)) {
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        ::waitpid(pid, &got.wstatus, 0);
        got = {true, got.wstatus, name};
        over = true;
      } else {
        ::kill(pid, SIGCONT);
      }
    }
    if (!over && ::waitpid(pid, &got.wstatus, WNOHANG) == pid) over = true;
  }
  ::close(watch);
  return got;
}

TEST(Signals, AnEndAskedForWhileAReportIsWrittenLeavesNoTemporaryFile) {
  const std::string dir = tvxtest::scratchdir("signals");
  const tvxtest::runresult made = tvxtest::runexecutable(
      TVX_GENERATOR, {"--out", dir, "--individuals", "200000", "--basepops", "300", "--seed", "4"}, "");
  ASSERT_EQ(made.status, 0) << made.err;
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGXCPU}) {
    SCOPED_TRACE(strsignal(signal));
    // The run is caught within a report nearly always; a few tries make sure of it.
    signalled got;
    for (int attempt = 0; attempt < 5 && !got.caught; ++attempt) got = signalwhilereporting(dir, signal);
    ASSERT_TRUE(got.caught) << "no run was caught while it wrote a report";
    EXPECT_TRUE(WIFSIGNALED(got.wstatus) && WTERMSIG(got.wstatus) == signal) << got.wstatus;
    EXPECT_EQ(filesnamed(dir, temporaryname), std::vector<std::string>{}) << "signal during " << got.report;
    const std::string report = got.report.substr(0, got.report.size() - 4);
    EXPECT_FALSE(tvxtest::fileexists(dir + "/" + report)) << report;
  }
}

// A run under a soft limit of one second of processor time that needs several (its
// auto-similarity report of 3,000 base populations alone takes two on a fast machine, ten on
// a slow one) ends by SIGXCPU when the second is used, wherever it then is, and leaves no
// temporary report file; nor a core file, although the signal's default action writes one
// and the run may write one of any size. Where the system's core pattern names a file the
// core would be written by the system, where it pipes the core to a collecting program that
// program would get it: either way the end's status says whether a core was written.
// (Under a hard limit of 0 no core can be written, and the test shows only the rest.)
TEST(Signals, TheProcessorTimeOfASoftLimitEndsTheRunAsSigtermDoes) {
  const std::string dir = tvxtest::scratchdir("cpulimit");
  const tvxtest::runresult made = tvxtest::runexecutable(
      TVX_GENERATOR, {"--out", dir, "--individuals", "500000", "--basepops", "3000", "--breeds", "30", "--seed", "4"},
      "");
  ASSERT_EQ(made.status, 0) << made.err;
  tvxtest::runoptions options;
  options.cpulimit = 1;
  options.corelimit = -1;
  const tvxtest::runresult r = tvxtest::runprogramwith({"tvx.inp"}, dir, options);
  EXPECT_EQ(r.status, 128 + SIGXCPU) << r.err;
  EXPECT_FALSE(r.coredumped);
  EXPECT_EQ(filesnamed(dir, temporaryname), std::vector<std::string>{});
  EXPECT_EQ(filesnamed(dir, corename), std::vector<std::string>{});
}

}  // namespace
