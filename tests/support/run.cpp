// Helpers that run a step in this process or a program in a child; see run.h.
#include "support/run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/channels.h"
#include "platform/stops.h"
#include "platform/threadplan.h"

namespace tvxtest {

namespace {

int decodestatus(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

struct capture {
  std::string outpath, errpath;
};

capture makecapture() {
  static int counter = 0;
  std::string base = scratchdir("capture") + "/" + std::to_string(++counter);
  return {base + ".out", base + ".err"};
}

// Waits for the child pid, the launcher, and reads from report (the pipe's reading end,
// which it closes) what the launcher wrote: the program's wait status and peak resident
// size. A launcher that wrote nothing (it could not start, or not start the program) gives
// its own status.
runresult reap(pid_t pid, int report) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  std::string line;
  char buffer[64];
  for (ssize_t n; (n = ::read(report, buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      line.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(report);
  runresult r;
  int programstatus = 0;
  long peakkb = 0;
  if (std::sscanf(line.c_str(), "%d %ld", &programstatus, &peakkb) == 2) {
    wstatus = programstatus;
    r.peakkb = peakkb;
  }
  r.status = decodestatus(wstatus);
  r.coredumped = WIFSIGNALED(wstatus) && WCOREDUMP(wstatus);
  return r;
}

// Sets the soft limit of resource to amount and the hard one to amount + above (unless amount
// is -1).
void limit(int resource, long long amount, long long above = 0) {
  if (amount < 0) return;
  struct rlimit l {static_cast<rlim_t>(amount), static_cast<rlim_t>(amount + above)};
  if (::setrlimit(resource, &l) != 0) std::_Exit(124);
}

// This process's environment with changes applied: "NAME=value" sets NAME, a bare "NAME"
// removes it.
std::vector<std::string> childenvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(out, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) out.push_back(change);
  }
  return out;
}

// The value of the variable name in environment ("NAME=value" entries); nullptr when it is
// not set.
const char* environmentvalue(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& e : environment)
    if (e.compare(0, name.size() + 1, name + "=") == 0) return e.c_str() + name.size() + 1;
  return nullptr;
}

// The line of its default threads that the built program, run with environment and with or
// without a soft limit of processor time, may begin its standard output with, when line is
// one: see runexecutable.
bool defaultthreadsline(const std::string& line, const std::vector<std::string>& environment, bool cputimelimit) {
  const tvx::threadsettings settings =
      tvx::parsethreadsettings(environmentvalue(environment, "OMP_NUM_THREADS"),
                               environmentvalue(environment, "OMP_DYNAMIC"), nullptr);
  if (settings.numthreads > 0 || settings.dynamic == 0) return false;
  static const int cores = tvx::readmachinecores().usable;
  if (cputimelimit)
    return cores > 1 && line == "  Running with 1 thread (a limit of processor time is set; see OMP_NUM_THREADS)";
  for (int n = 1; n < cores; ++n)
    if (line == "  Running with " + std::to_string(n) + " of " + std::to_string(cores) + " cores (other work takes the rest)")
      return true;
  return false;
}

void redirect(int fd, const std::string& path) {
  int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (f < 0) std::_Exit(121);
  ::dup2(f, fd);
  ::close(f);
}

}  // namespace

namespace {

// Points descriptor fd at the file path until the guard ends, then back where it was.
struct redirectguard {
  int fd;
  int saved;
  redirectguard(int f, const std::string& path) : fd(f), saved(::dup(f)) {
    std::fflush(nullptr);
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, fd);
    ::close(file);
  }
  ~redirectguard() {
    std::fflush(nullptr);
    ::dup2(saved, fd);
    ::close(saved);
  }
};

}  // namespace

stageresult runinprocess(const std::function<void()>& fn, const std::string& workdir) {
  capture cap = makecapture();
  stageresult r;
  const std::filesystem::path home = std::filesystem::current_path();
  {
    redirectguard out(1, cap.outpath);
    redirectguard err(2, cap.errpath);
    if (!workdir.empty()) std::filesystem::current_path(workdir);
    try {
      fn();
      tvx::io::closeall();
      r.status = tvx::exit_normal;
    } catch (...) {
      const tvx::runstop stop = tvx::unexpectedstop(std::current_exception());
      r.kind = stop.kind;
      r.status = tvx::finishstop(stop);
    }
    std::filesystem::current_path(home);
  }
  r.out = readfile(cap.outpath);
  r.err = readfile(cap.errpath);
  return r;
}

runresult runprogram(const std::vector<std::string>& args, const std::string& workdir,
                     const std::string& stdintext, bool closedstdin) {
  runoptions options;
  options.stdintext = closedstdin ? "" : stdintext;
  return runprogramwith(args, workdir, options);
}

runresult runprogramwith(const std::vector<std::string>& args, const std::string& workdir,
                         const runoptions& options) {
  return runexecutable(TVX_PROGRAM, args, workdir, options);
}

runresult runexecutable(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workdir, const runoptions& options) {
  capture cap = makecapture();
  std::string inpath = cap.outpath + ".in";
  writefile(inpath, options.stdintext);
  // The pipe on which the launcher tells how the program ended; only the child's copy of its
  // writing end stays open across exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {};
  // The arguments and the environment are made before the fork: the child of a process
  // that may run threads of its own calls nothing that allocates.
  std::string launcher = TVX_LAUNCHER, reportfd = std::to_string(report[1]), path = program;
  std::vector<std::string> copy = args;
  std::vector<char*> argv = {launcher.data(), reportfd.data(), path.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = childenvironment(options.environment);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!workdir.empty() && ::chdir(workdir.c_str()) != 0) std::_Exit(122);
    int in = ::open(inpath.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::close(in);
    redirect(1, cap.outpath);
    redirect(2, cap.errpath);
    if (options.brokenpipe) {
      int ends[2];
      if (::pipe(ends) != 0) std::_Exit(125);
      ::close(ends[0]);
      ::dup2(ends[1], 1);
      ::close(ends[1]);
    }
    for (int fd : options.closed) ::close(fd);
    limit(RLIMIT_FSIZE, options.filesizelimit);
    limit(RLIMIT_AS, options.addresslimit);
    limit(RLIMIT_STACK, options.stacklimit);
    limit(RLIMIT_CPU, options.cpulimit, 60);
    if (options.corelimit >= 0) {
      limit(RLIMIT_CORE, options.corelimit);
    } else {
      struct rlimit core {};
      if (::getrlimit(RLIMIT_CORE, &core) != 0) std::_Exit(124);
      core.rlim_cur = core.rlim_max;
      if (::setrlimit(RLIMIT_CORE, &core) != 0) std::_Exit(124);
    }
    if (!options.filesizesignal) std::signal(SIGXFSZ, SIG_IGN);
    if (::fcntl(report[1], F_SETFD, 0) != 0) std::_Exit(121);
    ::execve(launcher.c_str(), argv.data(), envp.data());
    std::_Exit(123);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return {};
  }
  runresult r = reap(pid, report[0]);
  r.out = readfile(cap.outpath);
  r.err = readfile(cap.errpath);
  if (program == TVX_PROGRAM) {
    rlimit own{};
    const bool cputimelimit =
        options.cpulimit >= 0 || (::getrlimit(RLIMIT_CPU, &own) == 0 && own.rlim_cur != RLIM_INFINITY);
    // The line stands right before the first progress block (after the prompt, when there
    // is one), whose empty line follows it.
    const std::size_t block = r.out.find("\n * Reading Quorvel instruction file ...\n");
    if (block != std::string::npos && block > 0) {
      const std::size_t begin = block == 1 ? 0 : r.out.rfind('\n', block - 2) + 1;
      const std::string line = r.out.substr(begin, block - 1 - begin);
      if (defaultthreadsline(line, environment, cputimelimit)) {
        r.threadsline = line;
        r.out.erase(begin, line.size() + 1);
      }
    }
  }
  return r;
}

runoutputs runandcollect(const std::vector<std::string>& args, const std::string& workdir,
                         const std::set<std::string>& given, const runoptions& options) {
  const runresult r = runprogramwith(args, workdir, options);
  runoutputs got{r.status, r.out, r.err, {}, r.threadsline};
  for (const auto& e : std::filesystem::directory_iterator(workdir)) {
    const std::string name = e.path().filename().string();
    if (!given.count(name)) got.written[name] = readfile(e.path().string());
  }
  return got;
}

std::string sevenfolder(const std::string& name) {
  const std::string dir = scratchdir(name);
  for (const char* input : seveninputs)
    std::filesystem::copy_file(fixture(std::string("e2e/seven/") + input), dir + "/" + input);
  return dir;
}

std::string scratchdir(const std::string& name) {
  namespace fs = std::filesystem;
  static const fs::path root = [] {
    fs::path base = fs::temp_directory_path() / ("tvxtests." + std::to_string(::getpid()));
    fs::create_directories(base);
    static const pid_t owner = ::getpid();
    std::atexit([] {
      if (::getpid() == owner) {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("tvxtests." + std::to_string(owner)), ec);
      }
    });
    return base;
  }();
  static int counter = 0;
  fs::path dir = root / (name + "." + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool fileexists(const std::string& path) { return std::filesystem::exists(path); }

std::string fixture(const std::string& relpath) { return std::string(TVX_FIXTURES) + "/" + relpath; }

std::string int32le(std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff), static_cast<char>((u >> 16) & 0xff),
          static_cast<char>((u >> 24) & 0xff)};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

std::string joinedrecord(const std::string& text) {
  std::string joined;
  for (const std::string& line : lines(text)) joined += line;
  return joined;
}

std::string withoutblanks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
  return text;
}

std::string takeafterblock(std::string& out, const std::string& heading) {
  const std::string block = "\n " + heading + "\n **************************************\n";
  const std::size_t at = out.find(block);
  if (at == std::string::npos) return "<no block " + heading + ">";
  const std::size_t begin = at + block.size();
  const std::size_t end = out.find("\n\n", begin);
  if (end == std::string::npos) return "<no end>";
  const std::string taken = out.substr(begin, end + 1 - begin);
  out.erase(begin, end + 1 - begin);
  return taken;
}

std::string insertedafter(const std::string& text, const std::string& anchor, const std::string& inserted) {
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos) return text + "<anchor not found: " + anchor + ">";
  return text.substr(0, at + anchor.size()) + inserted + text.substr(at + anchor.size());
}

}  // namespace tvxtest
