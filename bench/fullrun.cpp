// Benchmark of whole runs of the program on generated national-size cases.
//
// Usage: bench_fullrun [--cases 1m,10m] [--runs 3] [--work DIR] [--program PATH]
//                      [--generator PATH] [--stretch]
//   1m   tvxgen --individuals 1000000 --basepops 100 --genotyped 100000 --effects 1
//   10m  tvxgen --individuals 10000000 --basepops 200 --genotyped 500000   (2 effects x 2 traits)
//   36m  tvxgen --individuals 36000000 --basepops 300 --genotyped 2000000  (only with --stretch
//        or when named in --cases; about 1.6 GB of input files)
// Each case is generated once into WORK/<case>/ and reused while its tvxgen options stay the
// same. The defaults of the program, the generator and WORK (build/bench-work) come from the
// build. Run it from a Release build on an otherwise quiet machine, e.g.
//   build/bench/bench_fullrun     (three runs: about 5 s for 1m and 80 s for 10m, plus
//                                  1 s and 8 s to generate them the first time)
//
// Every run starts the real program in the case folder with standard output on a pipe. The
// program flushes standard output after each progress heading (" * ..."), so a heading is
// seen when its step starts; at each heading the benchmark takes the time and samples
// /proc/<pid>/status (VmHWM: peak resident memory so far; VmRSS: resident now) and
// /proc/<pid>/stat (processor time so far). A step runs from its heading to the next one;
// the last ends when the process ends, measured by wait4 (peak memory and processor time of
// the whole run). The three reading steps of the pedigree, genotype and data files are the
// parse time, given also as MB/s over the sizes of those files; everything after them is
// analyses and reports. Every figure printed is the median over the runs, taken figure by
// figure. Exit status 0 when every run ended normally, 1 for a bad option, 2 when the
// generator or the program failed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifndef TVX_PROGRAM
#define TVX_PROGRAM "tessivondra"
#endif
#ifndef TVX_GENERATOR
#define TVX_GENERATOR "tvxgen"
#endif
#ifndef TVX_BENCH_WORK
#define TVX_BENCH_WORK "bench-work"
#endif

// One benchmark case: its name, the generator's size options and the targets of its run
// (0: no target).
struct benchcase {
  std::string name;
  std::vector<std::string> genoptions;
  double targetseconds;
  double targetmb;
};

const std::vector<benchcase> allcases = {
    {"1m", {"--individuals", "1000000", "--basepops", "100", "--genotyped", "100000", "--effects", "1"}, 2.0, 200.0},
    {"10m", {"--individuals", "10000000", "--basepops", "200", "--genotyped", "500000"}, 30.0, 2048.0},
    {"36m", {"--individuals", "36000000", "--basepops", "300", "--genotyped", "2000000"}, 0.0, 0.0},
};

// The input files that the generator writes with its default prefix and genotype form.
const char* const pedigreename = "tvx_ped.txt";
const char* const genotypename = "tvx_geno.txt";
const char* const dataname = "tvx_data.txt";

// The headings of the steps that read the pedigree, genotype and data files.
const char* const parsesteps[] = {"Reading pedigree file", "Reading genotype file", "Reading data file"};

struct settings {
  std::vector<std::string> cases = {"1m", "10m"};
  int runs = 3;
  std::string work = TVX_BENCH_WORK;
  std::string program = TVX_PROGRAM;
  std::string generator = TVX_GENERATOR;
};

// What is known of the running program when a heading arrives, or when it has ended.
struct sample {
  std::string heading;  // text after " * ", without the trailing " ..."
  double seconds = 0;   // since the start of the run
  double cpu = 0;       // processor time used so far, user and system
  double hwmmb = 0;     // peak resident memory so far
  double rssmb = 0;     // resident memory now
};

// One run: a sample per heading and the whole-run figures.
struct runfigures {
  std::vector<sample> headings;
  double seconds = 0, user = 0, system = 0, maxrssmb = 0;
};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_fullrun: %s\n", what.c_str());
  std::exit(2);
}

[[noreturn]] void usage(const std::string& what) {
  if (!what.empty()) std::fprintf(stderr, "bench_fullrun: %s\n", what.c_str());
  std::fprintf(stderr,
               "usage: bench_fullrun [--cases 1m,10m,36m] [--runs N] [--work DIR] [--program PATH]\n"
               "                     [--generator PATH] [--stretch]\n");
  std::exit(what.empty() ? 0 : 1);
}

// Reads the options into s; a bad option ends the benchmark with status 1.
void readoptions(int argc, char** argv, settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") usage("");
    if (a == "--stretch") {
      if (std::find(s.cases.begin(), s.cases.end(), "36m") == s.cases.end()) s.cases.push_back("36m");
      continue;
    }
    if (i + 1 >= argc) usage("option " + a + " needs a value, or is unknown");
    std::string v = argv[++i];
    if (a == "--cases") {
      s.cases.clear();
      std::stringstream list(v);
      for (std::string c; std::getline(list, c, ',');) {
        bool known = std::any_of(allcases.begin(), allcases.end(), [&](const benchcase& b) { return b.name == c; });
        if (!known) usage("unknown case " + c);
        s.cases.push_back(c);
      }
    } else if (a == "--runs") {
      s.runs = std::atoi(v.c_str());
      if (s.runs < 1) usage("--runs needs a positive count");
    } else if (a == "--work") {
      s.work = v;
    } else if (a == "--program") {
      s.program = v;
    } else if (a == "--generator") {
      s.generator = v;
    } else {
      usage("unknown option " + a);
    }
  }
}

// Runs argv[0] with argv in folder dir with standard output on /dev/null; returns its exit
// status (128 + signal number when killed).
int runquietly(const std::vector<std::string>& args, const std::string& dir) {
  pid_t pid = ::fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(122);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(123);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Makes the case's folder below the work folder unless a finished one with the same generator
// options is there; returns its path. Fails when the generator fails.
std::string preparecase(const settings& s, const benchcase& c) {
  std::string dir = s.work + "/" + c.name;
  std::string options;
  for (const std::string& o : c.genoptions) options += " " + o;
  std::string stamp = dir + "/made-with.txt";
  std::ifstream in(stamp);
  std::string made;
  std::getline(in, made);
  if (in && made == options) return dir;

  std::printf("generating %s:%s ...\n", c.name.c_str(), options.c_str());
  std::fflush(stdout);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::vector<std::string> args = {fs::absolute(s.generator).string()};
  args.insert(args.end(), c.genoptions.begin(), c.genoptions.end());
  double t0 = now();
  if (runquietly(args, dir) != 0) fail("the generator failed on case " + c.name);
  std::printf("generated in %.1f s\n", now() - t0);
  std::fflush(stdout);
  std::ofstream(stamp) << options << "\n";
  return dir;
}

// Peak and current resident memory of process pid in MB (0 when it has gone).
void memoryof(pid_t pid, double& hwmmb, double& rssmb) {
  hwmmb = rssmb = 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) hwmmb = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmRSS:", 0) == 0) rssmb = std::atof(line.c_str() + 6) / 1024.0;
  }
}

// Processor time, user and system, that process pid has used so far, in seconds.
double cpuof(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double ticks = 0;
  for (int k = 3; k <= 15 && fields >> f; ++k)
    if (k == 14 || k == 15) ticks += std::atof(f.c_str());
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One run of the program on the case in dir. Fails when the program does not end normally
// or writes to standard error.
runfigures runonce(const settings& s, const std::string& dir) {
  int out[2];
  if (::pipe(out) != 0) fail("cannot make a pipe");
  std::string errpath = dir + "/bench-stderr.txt";
  std::string program = fs::absolute(s.program).string();
  double t0 = now();
  pid_t pid = ::fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(122);
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    int err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl(program.c_str(), program.c_str(), "tvx.inp", static_cast<char*>(nullptr));
    std::_Exit(123);
  }
  ::close(out[1]);

  runfigures r;
  std::string pending;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    double t = now() - t0;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = pending.substr(start, nl - start);
      if (line.rfind(" * ", 0) != 0) continue;
      sample h;
      h.heading = line.substr(3);
      if (h.heading.size() > 4 && h.heading.compare(h.heading.size() - 4, 4, " ...") == 0)
        h.heading.resize(h.heading.size() - 4);
      h.seconds = t;
      h.cpu = cpuof(pid);
      memoryof(pid, h.hwmmb, h.rssmb);
      r.headings.push_back(h);
    }
    pending.erase(0, start);
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.seconds = now() - t0;
  auto sec = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6; };
  r.user = sec(usage.ru_utime);
  r.system = sec(usage.ru_stime);
  r.maxrssmb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(errpath) != 0) {
    std::ifstream err(errpath);
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    fail("the program failed in " + dir + " (status " + std::to_string(status) + "): " + text);
  }
  if (r.headings.empty()) fail("the program wrote no progress heading in " + dir);
  return r;
}

bool isparsestep(const std::string& heading) {
  return std::any_of(std::begin(parsesteps), std::end(parsesteps),
                     [&](const char* p) { return heading == p; });
}

double megabytes(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0.0 : static_cast<double>(size) / 1e6;
}

// Prints "met" or how far a figure is from its target.
std::string verdict(double value, double target, bool atmost) {
  char text[64];
  bool met = atmost ? value <= target : value >= target;
  if (met) return "met";
  std::snprintf(text, sizeof text, "missed by %.0f%%", 100.0 * (atmost ? value / target - 1.0 : 1.0 - value / target));
  return text;
}

// Runs the case s.runs times and prints the median figures per step and for the whole run.
void benchmark(const settings& s, const benchcase& c) {
  std::string dir = preparecase(s, c);
  double pedmb = megabytes(dir + "/" + pedigreename), genomb = megabytes(dir + "/" + genotypename),
         datamb = megabytes(dir + "/" + dataname);
  double inputmb = pedmb + genomb + datamb;

  std::vector<runfigures> runs;
  for (int k = 0; k < s.runs; ++k) {
    runs.push_back(runonce(s, dir));
    if (runs.back().headings.size() != runs.front().headings.size())
      fail("the runs of case " + c.name + " show different progress headings");
  }

  std::string options;
  for (const std::string& o : c.genoptions) options += " " + o;
  std::printf("\ncase %s: tvxgen%s\n", c.name.c_str(), options.c_str());
  std::printf("  input files: pedigree %.1f MB, genotypes %.1f MB, data %.1f MB; %.1f MB in all\n", pedmb, genomb,
              datamb, inputmb);
  std::printf("  whole runs:");
  for (const runfigures& r : runs) std::printf(" %.2f s", r.seconds);
  std::printf("\n\n  %-66s %8s %8s %11s %9s\n", "step (median of the runs)", "wall s", "cpu s", "peak MB", "RSS MB");
  std::vector<double> startup;
  for (const runfigures& r : runs) startup.push_back(r.headings.front().seconds);
  std::printf("  %-66s %8.3f\n", "start-up (to the first heading)", median(startup));

  const std::size_t nsteps = runs.front().headings.size();
  std::vector<double> parse, analyses, ratio;
  for (const runfigures& r : runs) {
    double p = 0, a = 0;
    for (std::size_t i = 0; i < nsteps; ++i) {
      double end = i + 1 < nsteps ? r.headings[i + 1].seconds : r.seconds;
      double wall = end - r.headings[i].seconds;
      if (isparsestep(r.headings[i].heading))
        p += wall;
      else if (r.headings[i].heading.rfind("Reading", 0) != 0)
        a += wall;
    }
    parse.push_back(p);
    analyses.push_back(a);
    ratio.push_back(p > 0 ? a / p : 0);
  }

  for (std::size_t i = 0; i < nsteps; ++i) {
    std::vector<double> wall, cpu, hwm, rss;
    for (const runfigures& r : runs) {
      bool last = i + 1 == nsteps;
      wall.push_back((last ? r.seconds : r.headings[i + 1].seconds) - r.headings[i].seconds);
      cpu.push_back((last ? r.user + r.system : r.headings[i + 1].cpu) - r.headings[i].cpu);
      hwm.push_back(last ? r.maxrssmb : r.headings[i + 1].hwmmb);
      if (!last) rss.push_back(r.headings[i + 1].rssmb);
    }
    const std::string& h = runs.front().headings[i].heading;
    double mb = h == parsesteps[0] ? pedmb : h == parsesteps[1] ? genomb : h == parsesteps[2] ? datamb : 0;
    char rate[32] = "";
    if (mb > 0) std::snprintf(rate, sizeof rate, " (%.0f MB/s)", mb / median(wall));
    std::string name = h + rate;
    std::printf("  %-66s %8.3f %8.2f %11.1f", name.c_str(), median(wall), median(cpu), median(hwm));
    if (rss.empty())
      std::printf(" %9s\n", "-");
    else
      std::printf(" %9.1f\n", median(rss));
  }

  std::vector<double> wall, cpu, user, system, peak;
  for (const runfigures& r : runs) {
    wall.push_back(r.seconds);
    cpu.push_back(r.user + r.system);
    user.push_back(r.user);
    system.push_back(r.system);
    peak.push_back(r.maxrssmb);
  }
  std::printf("  %-66s %8.3f %8.2f %11.1f\n", "whole run", median(wall), median(cpu), median(peak));
  std::printf("  (peak MB: the peak resident memory of the run up to the end of the step; cpu: user %.2f s, "
              "system %.2f s in the whole run)\n\n",
              median(user), median(system));

  double p = median(parse), a = median(analyses), q = median(ratio);
  double rate = p > 0 ? inputmb / p : 0;
  std::printf("  parse (pedigree, genotype and data files): %.3f s, %.0f MB/s\n", p, rate);
  std::printf("  analyses and reports:                      %.3f s, %.2f x the parse time\n", a, q);
  std::printf("  targets:");
  if (c.targetseconds > 0)
    std::printf(" whole run %.2f s <= %.0f s %s; peak %.0f MB <= %.0f MB %s;", median(wall), c.targetseconds,
                verdict(median(wall), c.targetseconds, true).c_str(), median(peak), c.targetmb,
                verdict(median(peak), c.targetmb, true).c_str());
  else
    std::printf(" the run completes: met;");
  std::printf(" analyses+reports %.2f x <= 1.5 x %s; parse %.0f MB/s >= 100 MB/s %s\n", q,
              verdict(q, 1.5, true).c_str(), rate, verdict(rate, 100.0, false).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  settings s;
  readoptions(argc, argv, s);
  for (const std::string* tool : {&s.program, &s.generator})
    if (::access(tool->c_str(), X_OK) != 0) usage("cannot run " + *tool);
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("Tessivondra whole-run benchmark: %s\n  %ld cores online; the program runs single-threaded.\n",
              s.program.c_str(), cores);
  std::printf("  %d runs per case; work folder %s\n", s.runs, s.work.c_str());
  std::fflush(stdout);
  for (const std::string& name : s.cases)
    for (const benchcase& c : allcases)
      if (c.name == name) benchmark(s, c);
  return 0;
}
