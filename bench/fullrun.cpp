// Benchmark of whole runs of the program on generated national-size cases, with one thread
// and with the threads the program takes by default, on a quiet machine and on one kept busy.
//
// Usage: bench_fullrun [--cases 1m,10m] [--runs 3] [--threads 1,all] [--busy 0,nice19,half,cores2]
//                      [--hold S[@D]] [--work DIR] [--program PATH] [--generator PATH] [--stretch]
//   1m   tvxgen --individuals 1000000 --basepops 100 --genotyped 100000 --effects 1
//   10m  tvxgen --individuals 10000000 --basepops 200 --genotyped 500000   (2 effects x 2 traits)
//   36m  tvxgen --individuals 36000000 --basepops 300 --genotyped 2000000  (only with --stretch
//        or when named in --cases; about 1.6 GB of input files)
//   --threads  the thread counts to run with: numbers, and "all" for OMP_NUM_THREADS unset
//              (the program's default: the cores it may run on that are free when it starts)
//   --busy     the loads to measure under, each a number of processes that keep one core
//              each busy for as long as the case's runs take, started before the runs and
//              stopped after them by the benchmark: K (a count) at the benchmark's own
//              priority, "half" and "cores" for half and all of the cores it may use,
//              "cores2" for two on every core, "nice19" for two on every core at nice 19
//              (work of the benchmark's own session, which gives way to the program), and
//              two on every core in a session of their own (setsid), as another login's batch
//              jobs are, which the kernel's automatic grouping makes a task group of its own,
//              so that they take their group's share whatever their priority: "session0" at
//              nice 0, "session19" at nice 19 and "sessionidle" in the idle class
//              (SCHED_IDLE); "sessions" for two on every core each in a session of its own, as
//              the jobs of many logins are; "sleepers" for 40 processes at nice 19 in the
//              benchmark's own session beside 20,000 threads that sleep (in processes of 1,000
//              threads), a machine of many threads on which the program's reading of the
//              machine is to stay fast; default 0, a quiet machine
//   --hold     with each thread count above one, runs as many runs again in which one worker
//              thread is held still for S seconds (by ptrace, as the system keeps a thread off
//              its processor), from D seconds (default 0.3) after the auto-similarity step's
//              heading: a thread that is then running, when there is one. The summary gives
//              the step with and without the hold, and how long the other threads then waited
//              and the processor time they used meanwhile (heldthread.h)
// Each case is generated once into WORK/<case>/ and reused while its tvxgen options stay the
// same; the runs only read that folder (a shared one may be named with --work). The
// defaults of the program, the generator and WORK (build/bench-work) come from the build.
// Run it from a Release build, e.g.
//   build/bench/bench_fullrun     (three runs of each thread count: about 5 s for 1m and
//                                  60 s for 10m, plus 1 s and 8 s to generate them once)
//
// Every run starts the real program, with OMP_NUM_THREADS set to the count (or unset), in a
// run folder of its own below the system's temporary folder that links the case's input
// files, with standard output on a pipe. The input files are read once before the first
// run, so every run finds them in the page cache. The runs of a case take the thread counts
// in turn (1, all, 1, all, ...), so a change of the machine's load falls on all of them.
// The program flushes standard output after each progress heading (" * ..."), so a heading
// is seen when its step starts; at each heading the benchmark takes the time and samples
// /proc/<pid>/status (VmHWM: peak resident memory so far) and /proc/<pid>/stat (processor
// time so far, of all threads). A step runs from its heading to the next one; the last ends
// when the process ends, measured by wait4 (peak memory and processor time of the whole
// run). The three reading steps of the pedigree, genotype and data files are the parse
// time, given also as MB/s over the sizes of those files; everything after them is analyses
// and reports. Every figure printed is the median over the runs, taken figure by figure.
// Memory is in MiB and GiB (2^20, 2^30 bytes), file sizes and rates in MB (10^6 bytes).
// The machine's usable cores, its load average (/proc/loadavg) at the start and end of
// every case, and the targets of each case with their verdicts are printed with the
// figures. Under each load the tables are printed again; at the end of a case, a summary
// gives per load the median whole run with one thread and with each other thread count,
// their ratio to one thread (the median of the ratios of the runs taken in pairs), the
// threads each took (the process's threads at its progress headings, least and most over
// the runs) and the targets of that load. Under each load, before the runs, the benchmark
// also reads the machine as the program does when it starts (tvx::readmachinecores, in the
// benchmark's own process, which is in the session the runs are in) 11 times, 20 ms apart,
// and gives the threads the default would take and the time a reading took (median and
// most).
// Exit status 0 when every run ended normally, 1 for a bad option, 2 when the generator or
// the program failed.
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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/threadplan.h"
#include "support/busy.h"
#include "support/heldthread.h"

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

// The targets of a case with one thread and with eight (0: no target), and of the default's
// whole run as a multiple of the one-thread run's: on a quiet machine, with every core held
// by work at nice 19 of the program's own session, with half the cores busy and with every
// core busy (the first, second and last no worse than the program of the round before:
// its figures in the README, 5% added for noise); beside another session's busy processes
// (at nice 0 or 19: the default takes the session's share of the cores, sessionthreads),
// beside another session's idle-class work, and beside many sessions of one busy process
// each; and of eight threads' whole run as a multiple of one thread's beside another
// session's work at nice 19 and with every core busy.
struct targets {
  double seconds1 = 0, mib1 = 0;
  double seconds8 = 0, mib8 = 0;
  double defaultseconds = 0;  // the default's whole run on a quiet machine
  double quietratio = 0, niceratio = 0, halfratio = 0, fullratio = 0;
  double sessionratio = 0, idlesessionratio = 0, sessionsratio = 0;
  double session8ratio = 0, full8ratio = 0;
};

// The threads the default is to take beside another session's busy processes (its share of
// 8 cores is 4).
constexpr int sessionthreadsleast = 3, sessionthreadsmost = 5;

// The most time a reading of the machine may take beside the "sleepers" load, in ms.
constexpr double sleepersplanms = 10.0;

// Parse rate of the three input files, MB/s, with one thread and with eight.
constexpr double parserate1 = 300.0;
constexpr double parserate8 = 1000.0;

// The thread count that the eight-thread targets are set for.
constexpr int targetthreads = 8;

// One benchmark case: its name, what it holds, the generator's size options and its targets.
struct benchcase {
  std::string name;
  std::string description;
  std::vector<std::string> genoptions;
  targets target;
};

const std::vector<benchcase> allcases = {
    {"1m",
     "1,000,000 animals, 100 base populations, 100,000 genotyped, 2 effect-trait codes",
     {"--individuals", "1000000", "--basepops", "100", "--genotyped", "100000", "--effects", "1"},
     {0.45, 0, 0.15, 0, 0, 0.41, 0.42, 0.8, 1.03, 0.85, 1.0, 1.05, 0.9, 1.0}},
    {"10m",
     "10,000,000 animals, 200 base populations, 500,000 genotyped, 4 effect-trait codes",
     {"--individuals", "10000000", "--basepops", "200", "--genotyped", "500000"},
     {6.0, 1.5 * 1024, 2.5, 1.7 * 1024, 1.6, 0.28, 0.30, 0.6, 0.97, 0.7, 1.0, 1.05, 0.6, 1.0}},
    {"36m",
     "36,000,000 animals, 300 base populations, 2,000,000 genotyped, 4 effect-trait codes",
     {"--individuals", "36000000", "--basepops", "300", "--genotyped", "2000000"},
     {30.0, 0, 10.0, 6.0 * 1024, 8.0, 0, 0, 0, 1.0, 1.0, 1.0, 1.05, 0, 1.0}},
};

// The input files that the generator writes with its default prefix and genotype form.
const char* const instructionname = "tvx.inp";
const char* const pedigreename = "tvx_ped.txt";
const char* const genotypename = "tvx_geno.txt";
const char* const dataname = "tvx_data.txt";

// The headings of the steps that read the pedigree, genotype and data files.
const char* const parsesteps[] = {"Reading pedigree file", "Reading genotype file", "Reading data file"};

// A thread count to run with; 0 stands for all (OMP_NUM_THREADS unset).
constexpr int allthreads = 0;

struct settings {
  std::vector<std::string> cases = {"1m", "10m"};
  std::vector<int> threads = {1, allthreads};
  std::vector<std::string> busy = {"0"};  // the loads: counts of busy processes, or their names
  int runs = 3;
  double hold = 0;          // --hold: seconds a worker thread is held (0: none)
  double holdafter = 0.3;   // from this long after the auto-similarity step's heading
  std::string work = TVX_BENCH_WORK;
  std::string program = TVX_PROGRAM;
  std::string generator = TVX_GENERATOR;
  int cores = 1;  // the cores this process may run on (its affinity mask cut to its CPU quota)
};

// What is known of the running program when a heading arrives.
struct sample {
  std::string heading;  // text after " * ", without the trailing " ..."
  double seconds = 0;   // since the start of the run
  double cpu = 0;       // processor time used so far, user and system
  double hwmmib = 0;    // peak resident memory so far
};

// One run: a sample per heading and the whole-run figures.
struct runfigures {
  std::vector<sample> headings;
  double seconds = 0, user = 0, system = 0, maxrssmib = 0;
  int threads = 0;  // the most threads the process had at a heading
  tvxtest::holdfigures hold;  // of a run with a worker held
};

// A series of runs: a thread count, and whether a worker of each run is held (--hold).
struct seriesspec {
  int threads = 1;  // allthreads for all
  bool held = false;
};

// The median figures of one thread count on one case, step by step.
struct seriesfigures {
  int threads = 1;                   // allthreads for all
  bool held = false;                 // a worker of each run was to be held
  int heldruns = 0;                  // the runs in which one was (a run on one thread has none)
  double waited = 0, waitcpu = 0;    // of those runs: medians of their holdfigures
  std::vector<double> runseconds;    // every whole run, in order
  int leastthreads = 0, mostthreads = 0;  // the threads of its runs
  double startup = 0;                // to the first heading
  std::vector<double> wall, cpu, hwm;  // per step
  double seconds = 0, cpuseconds = 0, user = 0, system = 0, peakmib = 0;
  double parse = 0, parsecpu = 0;         // the three reading steps
  double analyses = 0, analysescpu = 0;   // the steps after them
  double ratio = 0;                       // analyses / parse, the median of the runs' ratios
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

// The folder below the system's temporary folder that holds this benchmark's run folders.
fs::path runfolders() { return fs::temp_directory_path() / ("bench_fullrun." + std::to_string(::getpid())); }

// Removes the run folders of this benchmark.
void removerunfolders() {
  std::error_code ec;
  fs::remove_all(runfolders(), ec);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_fullrun: %s\n", what.c_str());
  removerunfolders();
  std::exit(2);
}

// The processes at nice 19 and the sleeping threads of the "sleepers" load.
constexpr int sleepersbusy = 40, sleepersthreads = 20000;

// A load of the --busy list named by a word: its busy processes on a machine of cores cores,
// how they run, and how the tables name it after their number: label, or when it is empty
// "busy process" or "busy processes" and then note.
struct namedload {
  const char* name;
  int (*count)(int cores);
  tvxtest::busyload how;
  const char* label;
  const char* note;
};

int halfthecores(int cores) { return std::max(1, cores / 2); }
int everycore(int cores) { return cores; }
int twopercore(int cores) { return 2 * cores; }

// The named loads, in the order the usage names them.
const namedload namedloads[] = {
    {"half", halfthecores, {}, "", " (half the cores)"},
    {"cores", everycore, {}, "", " (every core)"},
    {"cores2", twopercore, {}, "", " (two per core)"},
    {"nice19", twopercore, {.nice = 19}, " processes at nice 19 (two per core)", ""},
    {"session0", twopercore, {.session = true}, " at nice 0, another session (two per core)", ""},
    {"session19", twopercore, {.nice = 19, .session = true}, " at nice 19, another session (two per core)", ""},
    {"sessionidle", twopercore, {.idle = true, .session = true},
     " idle class, another session (two per core)", ""},
    {"sessions", twopercore, {.sessioneach = true}, " sessions of one busy process (two per core)", ""},
    {"sleepers", [](int) { return sleepersbusy; }, {.nice = 19, .sleepers = sleepersthreads},
     " at nice 19 beside 20,000 sleeping threads", ""},
};

// The named load called name; nullptr when there is none (a count).
const namedload* findload(const std::string& name) {
  for (const namedload& load : namedloads)
    if (load.name == name) return &load;
  return nullptr;
}

[[noreturn]] void usage(const std::string& what) {
  if (!what.empty()) std::fprintf(stderr, "bench_fullrun: %s\n", what.c_str());
  std::fprintf(stderr,
               "usage: bench_fullrun [--cases 1m,10m,36m] [--runs N] [--threads 1,all]\n"
               "                     [--busy 0,nice19,half,cores,cores2,session0,session19,sessionidle,sessions,sleepers]\n"
               "                     [--hold S[@D]]\n"
               "                     [--work DIR] [--program PATH] [--generator PATH] [--stretch]\n");
  std::exit(what.empty() ? 0 : 1);
}

// The parts of a comma-separated list.
std::vector<std::string> listof(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream list(text);
  for (std::string part; std::getline(list, part, ',');) parts.push_back(part);
  return parts;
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
      for (const std::string& c : listof(v)) {
        bool known = std::any_of(allcases.begin(), allcases.end(), [&](const benchcase& b) { return b.name == c; });
        if (!known) usage("unknown case " + c);
        s.cases.push_back(c);
      }
    } else if (a == "--threads") {
      s.threads.clear();
      for (const std::string& t : listof(v)) {
        int n = t == "all" ? allthreads : std::atoi(t.c_str());
        if (t != "all" && (n < 1 || std::to_string(n) != t)) usage("--threads takes counts above 0 and 'all'");
        s.threads.push_back(n);
      }
      if (s.threads.empty()) usage("--threads needs a count");
    } else if (a == "--busy") {
      s.busy.clear();
      for (const std::string& b : listof(v)) {
        const int n = std::atoi(b.c_str());
        if (findload(b) == nullptr && (n < 0 || std::to_string(n) != b)) {
          const std::size_t last = std::size(namedloads) - 1;
          std::string names;
          for (std::size_t k = 0; k <= last; ++k)
            names += (k == 0 ? "'" : k < last ? ", '" : " and '") + std::string(namedloads[k].name) + "'";
          usage("--busy takes counts from 0 on, " + names);
        }
        s.busy.push_back(b);
      }
      if (s.busy.empty()) usage("--busy needs a load");
    } else if (a == "--hold") {
      const std::size_t at = v.find('@');
      s.hold = std::atof(v.substr(0, at).c_str());
      if (at != std::string::npos) s.holdafter = std::atof(v.substr(at + 1).c_str());
      if (s.hold <= 0 || s.holdafter < 0) usage("--hold takes seconds above 0, and after @ seconds from 0 on");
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

// The first line of a file, empty when it cannot be read.
std::string firstline(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string loadaverage() {
  std::istringstream fields(firstline("/proc/loadavg"));
  std::string one, five, fifteen;
  fields >> one >> five >> fifteen;
  return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

// The processor model, the memory and the kernel's transparent huge page mode.
std::string machinetext() {
  std::string model = "unknown processor";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  double gib = 0;
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);)
    if (line.rfind("MemTotal:", 0) == 0) gib = std::atof(line.c_str() + 9) / (1024.0 * 1024.0);
  std::string thp = firstline("/sys/kernel/mm/transparent_hugepage/enabled");
  std::size_t open = thp.find('['), close = thp.find(']');
  if (open != std::string::npos && close != std::string::npos) thp = thp.substr(open + 1, close - open - 1);
  char text[512];
  std::snprintf(text, sizeof text, "%s; %.1f GiB memory; transparent huge pages: %s", model.c_str(), gib,
                thp.empty() ? "unknown" : thp.c_str());
  return text;
}

// How a thread count is named in the tables: "1 thread", "3 threads", "default (8 cores)",
// and with ", held" when a worker of its runs is held.
std::string threadsname(int threads, int cores, bool held = false) {
  const std::string name = threads == allthreads ? "default (" + std::to_string(cores) + " cores)"
                                                 : std::to_string(threads) + (threads == 1 ? " thread" : " threads");
  return held ? name + ", held" : name;
}

// The number of threads a run with count threads uses.
int threadsused(int threads, int cores) { return threads == allthreads ? cores : threads; }

// The number of busy processes a load of the --busy list stands for.
int busycount(const std::string& load, int cores) {
  const namedload* named = findload(load);
  return named != nullptr ? named->count(cores) : std::atoi(load.c_str());
}

// How a load's busy processes run.
tvxtest::busyload busyhow(const std::string& load) {
  const namedload* named = findload(load);
  return named != nullptr ? named->how : tvxtest::busyload{};
}

// How a load is named: "quiet", "4 busy processes (half the cores)".
std::string loadname(const std::string& load, int cores) {
  const int k = busycount(load, cores);
  if (k == 0) return "quiet machine";
  const namedload* named = findload(load);
  if (named != nullptr && *named->label != '\0') return std::to_string(k) + named->label;
  return std::to_string(k) + " busy process" + (k == 1 ? "" : "es") + (named != nullptr ? named->note : "");
}

// Runs argv[0] with argv in folder dir with standard output on /dev/null; returns its exit
// status (128 + signal number when killed).
int runquietly(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(122);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execv(argv[0], argv.data());
    std::_Exit(123);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The generator's options of case c as one text, as the case folder's stamp keeps them.
std::string optionstext(const benchcase& c) {
  std::string options;
  for (const std::string& o : c.genoptions) options += " " + o;
  return options;
}

// Makes the case's folder below the work folder unless a finished one with the same generator
// options is there; returns its path. Fails when the generator fails.
std::string preparecase(const settings& s, const benchcase& c) {
  std::string dir = s.work + "/" + c.name;
  std::string options = optionstext(c);
  std::string stamp = dir + "/made-with.txt";
  if (fs::exists(stamp) && firstline(stamp) == options) return dir;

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

// Makes a new run folder for case c below the system's temporary folder, with links to the
// case's input files; returns its path.
std::string makerunfolder(const std::string& casedir, const benchcase& c) {
  fs::path dir = runfolders() / c.name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {instructionname, pedigreename, genotypename, dataname})
    fs::create_symlink(fs::absolute(casedir) / name, dir / name);
  return dir.string();
}

// Reads the file at path once through, so that it is in the page cache.
void readthrough(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

// What the status file of a process tells: its peak resident memory and its threads.
struct processstatus {
  double peakmib = 0;  // MiB
  int threads = 0;
};

// The status of process pid, read once (zeros when it has gone).
processstatus statusof(pid_t pid) {
  processstatus st;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) st.peakmib = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("Threads:", 0) == 0) st.threads = std::atoi(line.c_str() + 8);
  }
  return st;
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

// The heading of the step in which a worker is held.
const char* const holdstep = "Computing auto-similarity";

// One run of the program in dir with the thread count of spec, and a worker held as s says
// when spec asks for it. Fails when the program does not end normally or writes to standard
// error.
runfigures runonce(const settings& s, const std::string& dir, const seriesspec& spec) {
  const int threads = spec.threads;
  int out[2];
  if (::pipe(out) != 0) fail("cannot make a pipe");
  std::string errpath = dir + "/bench-stderr.txt";
  std::string program = fs::absolute(s.program).string();
  std::string count = std::to_string(threads);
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
    if (threads == allthreads)
      ::unsetenv("OMP_NUM_THREADS");
    else
      ::setenv("OMP_NUM_THREADS", count.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), instructionname, static_cast<char*>(nullptr));
    std::_Exit(123);
  }
  ::close(out[1]);

  runfigures r;
  std::thread holder;  // holds a worker, once the step's heading is seen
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
      const processstatus st = statusof(pid);
      h.hwmmib = st.peakmib;
      r.threads = std::max(r.threads, st.threads);
      r.headings.push_back(h);
      if (spec.held && h.heading == holdstep && !holder.joinable()) {
        holder = std::thread([&r, &s, pid] {
          std::this_thread::sleep_for(std::chrono::duration<double>(s.holdafter));
          r.hold = tvxtest::holdworker(pid, s.hold);
        });
      }
    }
    pending.erase(0, start);
  }
  ::close(out[0]);
  if (holder.joinable()) holder.join();
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.seconds = now() - t0;
  auto sec = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6; };
  r.user = sec(usage.ru_utime);
  r.system = sec(usage.ru_stime);
  r.maxrssmib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(errpath) != 0) {
    std::ifstream err(errpath);
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    fail("the program failed in " + dir + " with " + threadsname(threads, s.cores, spec.held) + " (status " +
         std::to_string(status) + "): " + text);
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

// The median figures of the runs of one thread count, step by step and for the whole run.
seriesfigures summarise(const std::vector<runfigures>& runs, const seriesspec& spec) {
  seriesfigures f;
  f.threads = spec.threads;
  f.held = spec.held;
  std::vector<double> waited, waitcpu;
  for (const runfigures& r : runs) {
    if (!r.hold.held) continue;
    ++f.heldruns;
    waited.push_back(r.hold.waited);
    waitcpu.push_back(r.hold.waitcpu);
  }
  f.waited = median(waited);
  f.waitcpu = median(waitcpu);
  const std::size_t nsteps = runs.front().headings.size();
  std::vector<double> startup, seconds, cpu, user, system, peak, parse, parsecpu, analyses, analysescpu, ratio;
  f.leastthreads = runs.front().threads;
  for (const runfigures& r : runs) {
    f.runseconds.push_back(r.seconds);
    f.leastthreads = std::min(f.leastthreads, r.threads);
    f.mostthreads = std::max(f.mostthreads, r.threads);
    startup.push_back(r.headings.front().seconds);
    seconds.push_back(r.seconds);
    cpu.push_back(r.user + r.system);
    user.push_back(r.user);
    system.push_back(r.system);
    peak.push_back(r.maxrssmib);
    double p = 0, pc = 0, a = 0, ac = 0;
    for (std::size_t i = 0; i < nsteps; ++i) {
      bool last = i + 1 == nsteps;
      double wall = (last ? r.seconds : r.headings[i + 1].seconds) - r.headings[i].seconds;
      double stepcpu = (last ? r.user + r.system : r.headings[i + 1].cpu) - r.headings[i].cpu;
      if (isparsestep(r.headings[i].heading)) {
        p += wall;
        pc += stepcpu;
      } else if (r.headings[i].heading.rfind("Reading", 0) != 0) {
        a += wall;
        ac += stepcpu;
      }
    }
    parse.push_back(p);
    parsecpu.push_back(pc);
    analyses.push_back(a);
    analysescpu.push_back(ac);
    ratio.push_back(p > 0 ? a / p : 0);
  }
  for (std::size_t i = 0; i < nsteps; ++i) {
    std::vector<double> wall, stepcpu, hwm;
    for (const runfigures& r : runs) {
      bool last = i + 1 == nsteps;
      wall.push_back((last ? r.seconds : r.headings[i + 1].seconds) - r.headings[i].seconds);
      stepcpu.push_back((last ? r.user + r.system : r.headings[i + 1].cpu) - r.headings[i].cpu);
      hwm.push_back(last ? r.maxrssmib : r.headings[i + 1].hwmmib);
    }
    f.wall.push_back(median(wall));
    f.cpu.push_back(median(stepcpu));
    f.hwm.push_back(median(hwm));
  }
  f.startup = median(startup);
  f.seconds = median(seconds);
  f.cpuseconds = median(cpu);
  f.user = median(user);
  f.system = median(system);
  f.peakmib = median(peak);
  f.parse = median(parse);
  f.parsecpu = median(parsecpu);
  f.analyses = median(analyses);
  f.analysescpu = median(analysescpu);
  f.ratio = median(ratio);
  return f;
}

// "met", or how far a figure is from its target.
std::string verdict(double value, double target, bool atmost) {
  char text[64];
  bool met = atmost ? value <= target : value >= target;
  if (met) return "met";
  std::snprintf(text, sizeof text, "missed by %.0f%%", 100.0 * (atmost ? value / target - 1.0 : 1.0 - value / target));
  return text;
}

// One target line: the figure, the bound and the verdict, e.g. "0.62 s <= 0.45 s: missed by 38%".
std::string targettext(double value, double target, bool atmost, const char* unit, int decimals) {
  char text[128];
  const std::string after = *unit ? std::string(" ") + unit : std::string();
  std::snprintf(text, sizeof text, "%.*f%s %s %.*f%s: %s", decimals, value, after.c_str(), atmost ? "<=" : ">=",
                decimals, target, after.c_str(), verdict(value, target, atmost).c_str());
  return text;
}

const int namewidth = 64;  // the step column of the step table

// One row of the step table: per thread count the wall time, the processor time and the peak
// memory (a negative figure is left blank), and after the first the speed-up of its wall time.
void printrow(const std::string& name, const std::vector<seriesfigures>& series,
              const std::vector<double>& wall, const std::vector<double>& cpu, const std::vector<double>& hwm) {
  std::string line = "  " + name;
  line.resize(2 + namewidth, ' ');
  char cell[64];
  for (std::size_t k = 0; k < series.size(); ++k) {
    auto figure = [&](double v, int width, int decimals) {
      if (v < 0)
        std::snprintf(cell, sizeof cell, " %*s", width, "");
      else
        std::snprintf(cell, sizeof cell, " %*.*f", width, decimals, v);
      return std::string(cell);
    };
    line += "  " + figure(wall[k], 7, 3) + figure(cpu[k], 7, 2) + figure(hwm[k], 10, 1);
    if (k > 0) {
      double first = wall.front(), here = wall[k];
      if (first > 0 && here > 0)
        std::snprintf(cell, sizeof cell, " %8.2fx", first / here);
      else
        std::snprintf(cell, sizeof cell, " %9s", "-");
      line += cell;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
}

// Prints the step table of a case: per thread count the wall time, processor time and peak
// memory up to the end of the step, and the speed-up over the first thread count; then the
// parse time (the three reading steps, whose files hold inputmb) and the analyses and reports.
void printsteps(const std::vector<std::string>& headings, const std::vector<seriesfigures>& series,
                const std::vector<double>& stepmb, double inputmb, const settings& s) {
  std::string top = "  ", titles = "  step";
  top.resize(2 + namewidth, ' ');
  titles.resize(2 + namewidth, ' ');
  for (std::size_t k = 0; k < series.size(); ++k) {
    std::string name = threadsname(series[k].threads, s.cores, series[k].held);
    name.resize(k == 0 ? 26 : 36, ' ');
    top += "   " + name;
    char cell[64];
    std::snprintf(cell, sizeof cell, "   %7s %7s %10s%s", "wall s", "cpu s", "peak MiB", k == 0 ? "" : "  speed-up");
    titles += cell;
  }
  while (top.back() == ' ') top.pop_back();
  std::printf("\n%s\n%s\n", top.c_str(), titles.c_str());

  const std::size_t n = series.size();
  std::vector<double> wall(n), cpu(n), hwm(n);
  for (std::size_t k = 0; k < n; ++k) wall[k] = series[k].startup;
  printrow("start-up (to the first heading)", series, wall, std::vector<double>(n, -1), std::vector<double>(n, -1));
  for (std::size_t i = 0; i < headings.size(); ++i) {
    std::string name = headings[i];
    if (stepmb[i] > 0) {
      name += " (MB/s:";
      for (const seriesfigures& f : series) name += " " + std::to_string(static_cast<long>(stepmb[i] / f.wall[i] + 0.5));
      name += ")";
    }
    for (std::size_t k = 0; k < n; ++k) {
      wall[k] = series[k].wall[i];
      cpu[k] = series[k].cpu[i];
      hwm[k] = series[k].hwm[i];
    }
    printrow(name, series, wall, cpu, hwm);
  }
  for (std::size_t k = 0; k < n; ++k) {
    wall[k] = series[k].seconds;
    cpu[k] = series[k].cpuseconds;
    hwm[k] = series[k].peakmib;
  }
  printrow("whole run", series, wall, cpu, hwm);
  for (std::size_t k = 0; k < n; ++k) {
    wall[k] = series[k].parse;
    cpu[k] = series[k].parsecpu;
  }
  printrow("  parse: reading the pedigree, genotype and data files", series, wall, cpu, std::vector<double>(n, -1));
  for (std::size_t k = 0; k < n; ++k) {
    wall[k] = series[k].analyses;
    cpu[k] = series[k].analysescpu;
  }
  printrow("  analyses and reports: the steps after the reading", series, wall, cpu, std::vector<double>(n, -1));
  std::printf("  (peak MiB: the peak resident memory of the run up to the end of the step; cpu s: user and system"
              " time of all threads)\n\n");
  for (const seriesfigures& f : series) {
    std::string name = threadsname(f.threads, s.cores, f.held) + ":";
    std::printf("  %-20s parse rate %.0f MB/s; analyses and reports %.2f x the parse time; whole run user %.2f s, "
                "system %.2f s\n",
                name.c_str(), f.parse > 0 ? inputmb / f.parse : 0.0, f.ratio, f.user, f.system);
  }
}

// Prints the targets of case c that apply to the thread counts run, each with its verdict.
void printtargets(const benchcase& c, const std::vector<seriesfigures>& series, double inputmb, const settings& s) {
  std::printf("\n  targets:\n");
  bool any = false;
  for (const seriesfigures& f : series) {
    int used = threadsused(f.threads, s.cores);
    if ((used != 1 && used != targetthreads) || f.held) continue;
    any = true;
    bool one = used == 1;
    double seconds = one ? c.target.seconds1 : c.target.seconds8;
    double mib = one ? c.target.mib1 : c.target.mib8;
    double rate = f.parse > 0 ? inputmb / f.parse : 0;
    std::string name = threadsname(f.threads, s.cores);
    std::printf("    %-18s whole run %s\n", name.c_str(), targettext(f.seconds, seconds, true, "s", 2).c_str());
    if (mib > 0)
      std::printf("    %-18s peak memory %s\n", "",
                  targettext(f.peakmib / 1024.0, mib / 1024.0, true, "GiB", 2).c_str());
    std::printf("    %-18s parse rate %s\n", "",
                targettext(rate, one ? parserate1 : parserate8, false, "MB/s", 0).c_str());
  }
  bool eight = std::any_of(series.begin(), series.end(),
                           [&](const seriesfigures& f) { return threadsused(f.threads, s.cores) == targetthreads; });
  if (!any)
    std::printf("    none: the targets are set for 1 and %d threads\n", targetthreads);
  else if (!eight)
    std::printf("    (the %d-thread targets need a run with %d threads, e.g. --threads 1,%d)\n", targetthreads,
                targetthreads, targetthreads);
}

// A series of a case under one load beside the one-thread series.
struct sidebyside {
  std::string name;     // the series' threadsname
  double seconds = 0;   // its median whole run
  double ratio = 0;     // the median of the ratios to one thread, run by run
  std::string threads;  // the threads it took: "8", or "3-8" over the runs
  std::string target;   // its targets with their verdicts; "-" for none
};

// The series of a case under one load.
struct loadsummary {
  std::string load;
  int busy = 0;                    // busy processes
  std::string loadaverage;         // at the end of its runs
  double one = 0;                  // the median whole run on one thread
  std::vector<sidebyside> others;  // the other series
  std::vector<std::string> holds;  // what the series with a held worker showed
  std::string plan;                // what the readings of the machine under the load showed
};

// The target ratio to one thread of a series of the thread count threads under a load (0:
// none): of the default under each load (beside the "sleepers" load that of nice-19 work),
// of eight threads beside another session's work at nice 19 and with every core busy.
double ratiotarget(const benchcase& c, const std::string& load, int busy, int cores, int threads) {
  if (threads == targetthreads) {
    if (load == "session19") return c.target.session8ratio;
    if (load == "cores" || load == "cores2") return c.target.full8ratio;
    return 0;
  }
  if (threads != allthreads) return 0;
  if (busy == 0) return c.target.quietratio;
  if (load == "nice19" || load == "sleepers") return c.target.niceratio;
  if (load == "session0" || load == "session19") return c.target.sessionratio;
  if (load == "sessionidle") return c.target.idlesessionratio;
  if (load == "sessions") return c.target.sessionsratio;
  if (busy >= cores) return c.target.fullratio;
  if (busy == std::max(1, cores / 2)) return c.target.halfratio;
  return 0;
}

// The held worker's targets: the step ends no more than this long after the later of the
// hold's end and the end of the step without the hold (a part's block that the held thread
// was adding to is finished only once it runs again), and the waiting threads' processor time
// in it.
constexpr double holdsteptarget = 0.25;
constexpr double holdcputarget = 0.2;

// Sums up the series of case c under one load: each beside the one-thread series, and each
// with a held worker beside the same thread count without.
loadsummary summariseload(const benchcase& c, const std::string& load, int nbusy, const std::string& loadafter,
                          const std::vector<seriesfigures>& series, const std::vector<std::string>& headings,
                          const settings& s) {
  loadsummary l;
  l.load = load;
  l.busy = nbusy;
  l.loadaverage = loadafter;
  const auto one = std::find_if(series.begin(), series.end(),
                                [](const seriesfigures& f) { return f.threads == 1 && !f.held; });
  if (one != series.end()) {
    l.one = one->seconds;
    for (const seriesfigures& f : series) {
      if (&f == &*one || f.held) continue;
      sidebyside b;
      b.name = threadsname(f.threads, s.cores);
      b.seconds = f.seconds;
      b.threads = std::to_string(f.leastthreads);
      if (f.mostthreads != f.leastthreads) b.threads += "-" + std::to_string(f.mostthreads);
      std::vector<double> ratios;
      for (std::size_t k = 0; k < one->runseconds.size() && k < f.runseconds.size(); ++k)
        ratios.push_back(f.runseconds[k] / one->runseconds[k]);
      b.ratio = median(ratios);
      b.target = "-";
      const double bound = ratiotarget(c, load, nbusy, s.cores, f.threads);
      if (bound > 0) b.target = "ratio " + targettext(b.ratio, bound, true, "", 2);
      if (nbusy == 0 && f.threads == allthreads && c.target.defaultseconds > 0)
        b.target = (bound > 0 ? b.target + "; " : std::string()) + "default " +
                   targettext(f.seconds, c.target.defaultseconds, true, "s", 2);
      if ((load == "session0" || load == "session19") && f.threads == allthreads) {
        const bool met = f.leastthreads >= sessionthreadsleast && f.mostthreads <= sessionthreadsmost;
        b.target += "; threads " + b.threads + " in " + std::to_string(sessionthreadsleast) + "-" +
                    std::to_string(sessionthreadsmost) + ": " + (met ? "met" : "missed");
      }
      l.others.push_back(b);
    }
  }
  const auto step = std::find(headings.begin(), headings.end(), holdstep);
  if (step == headings.end()) return l;
  const std::size_t i = static_cast<std::size_t>(step - headings.begin());
  for (const seriesfigures& h : series) {
    if (!h.held) continue;
    const auto free = std::find_if(series.begin(), series.end(),
                                   [&](const seriesfigures& f) { return f.threads == h.threads && !f.held; });
    char text[512];
    if (h.heldruns == 0) {
      l.holds.push_back(threadsname(h.threads, s.cores) +
                        ": no worker held (the runs had one thread, or had ended before the hold began)");
      continue;
    }
    std::snprintf(text, sizeof text,
                  "%s, a worker held %.2f s from %.2f s into the auto-similarity step (%d of %zu runs): the step %.2f s",
                  threadsname(h.threads, s.cores).c_str(), s.hold, s.holdafter, h.heldruns, h.runseconds.size(),
                  h.wall[i]);
    std::string line = text;
    if (free != series.end()) {
      const double later = std::max(s.holdafter + s.hold, free->wall[i]);
      std::snprintf(text, sizeof text,
                    " against %.2f s unheld, longer by %.2f s, ending after the later of the hold's end and the"
                    " unheld step's end by %s",
                    free->wall[i], h.wall[i] - free->wall[i],
                    targettext(h.wall[i] - later, holdsteptarget, true, "s", 2).c_str());
      line += text;
    }
    std::snprintf(text, sizeof text, "; the other threads waited %.2f s, using %s", h.waited,
                  targettext(h.waitcpu, holdcputarget, true, "s", 2).c_str());
    l.holds.push_back(line + text);
  }
  return l;
}

// Prints the summary of a case: per load the one-thread whole run, each other series beside
// it with their ratio and the targets of that load with their verdicts; then the held workers.
void printsummary(const benchcase& c, const std::vector<loadsummary>& loads, const settings& s) {
  if (loads.empty()) return;
  std::printf("\n  case %s, each thread count beside one thread (medians of interleaved runs):\n", c.name.c_str());
  std::printf("    %-44s %-22s %10s %-22s %10s %8s %8s   %s\n", "load", "load average at the end", "1 thread",
              "beside it", "", "ratio", "threads", "target");
  for (const loadsummary& l : loads) {
    std::string name = loadname(l.load, s.cores), average = l.loadaverage;
    for (const sidebyside& b : l.others) {
      std::printf("    %-46s %-22s %8.2f s %-22s %8.2f s %8.2f %8s   %s\n", name.c_str(), average.c_str(), l.one,
                  b.name.c_str(), b.seconds, b.ratio, b.threads.c_str(), b.target.c_str());
      name.clear();
      average.clear();
    }
  }
  for (const loadsummary& l : loads)
    for (const std::string& h : l.holds) std::printf("    %s: %s\n", loadname(l.load, s.cores).c_str(), h.c_str());
  for (const loadsummary& l : loads)
    std::printf("    %s: the program's plan %s\n", loadname(l.load, s.cores).c_str(), l.plan.c_str());
}

// Reads the machine 11 times, 20 ms apart, as the program does when it starts (this process
// is in the session the runs are in, at their priority), and tells the threads the default
// would take and how long a reading took; beside the "sleepers" load with its target.
std::string timeplan(const std::string& load, const settings& s) {
  std::vector<double> ms;
  int least = 0, most = 0;
  for (int k = 0; k < 11; ++k) {
    if (k > 0) ::usleep(20000);
    const double t0 = now();
    const tvx::machinecores machine = tvx::readmachinecores();
    ms.push_back((now() - t0) * 1000);
    const int threads = tvx::planthreads({}, machine).threads;
    least = k == 0 ? threads : std::min(least, threads);
    most = std::max(most, threads);
  }
  char text[256];
  std::snprintf(text, sizeof text, "%d%s%s thread%s of %d cores; reading the machine %.1f ms (median of 11; most %.1f ms)",
                least, least == most ? "" : "-", least == most ? "" : std::to_string(most).c_str(), most == 1 ? "" : "s",
                s.cores, median(ms), *std::max_element(ms.begin(), ms.end()));
  std::string line = text;
  if (load == "sleepers")
    line += ": " + targettext(median(ms), sleepersplanms, true, "ms", 1) + "; every core " +
            (least == s.cores ? "met" : "missed");
  return line;
}

// Runs case c under each load of s.busy: s.runs times with each thread count, in turn, and
// prints the median figures per step and for the whole run, the parse rate and the targets;
// then the summary of the loads.
void benchmark(const settings& s, const benchcase& c) {
  std::string casedir = preparecase(s, c);
  double pedmb = megabytes(casedir + "/" + pedigreename), genomb = megabytes(casedir + "/" + genotypename),
         datamb = megabytes(casedir + "/" + dataname);
  double inputmb = pedmb + genomb + datamb;
  std::string rundir = makerunfolder(casedir, c);
  for (const char* name : {instructionname, pedigreename, genotypename, dataname}) readthrough(rundir + "/" + name);

  std::printf("\ncase %s: %s\n", c.name.c_str(), c.description.c_str());
  std::printf("  made by: tvxgen%s (in %s)\n", optionstext(c).c_str(), casedir.c_str());
  std::printf("  input files: pedigree %.1f MB, genotypes %.1f MB, data %.1f MB; %.1f MB in all\n", pedmb, genomb,
              datamb, inputmb);
  std::vector<loadsummary> summaries;
  for (const std::string& load : s.busy) {
    const int nbusy = busycount(load, s.cores);
    // The load's processes, each keeping one core busy until the runs under this load are done
    // (or the benchmark ends: they are killed with it); they have their cores before the first
    // run.
    std::optional<tvxtest::busymachine> busy(std::in_place, nbusy, busyhow(load));
    if (busy->started != nbusy) fail("cannot fork a busy process");
    if (nbusy > 0) ::usleep(500000);
    std::string loadbefore = loadaverage();
    const std::string plan = timeplan(load, s);
    std::vector<seriesspec> specs;
    for (int t : s.threads) specs.push_back({t, false});
    if (s.hold > 0)
      for (int t : s.threads)
        if (t != 1) specs.push_back({t, true});
    std::vector<std::vector<runfigures>> runs(specs.size());
    for (int k = 0; k < s.runs; ++k) {
      for (std::size_t t = 0; t < specs.size(); ++t) {
        runs[t].push_back(runonce(s, rundir, specs[t]));
        if (runs[t].back().headings.size() != runs.front().front().headings.size())
          fail("the runs of case " + c.name + " show different progress headings");
      }
    }
    std::string loadafter = loadaverage();
    busy.reset();

    std::vector<seriesfigures> series;
    for (std::size_t t = 0; t < specs.size(); ++t) series.push_back(summarise(runs[t], specs[t]));
    std::vector<std::string> headings;
    std::vector<double> stepmb;
    for (const sample& h : runs.front().front().headings) {
      headings.push_back(h.heading);
      stepmb.push_back(h.heading == parsesteps[0] ? pedmb : h.heading == parsesteps[1] ? genomb
                       : h.heading == parsesteps[2] ? datamb : 0);
    }

    std::printf("\n  case %s on a %s\n", c.name.c_str(),
                nbusy == 0 ? "quiet machine" : ("machine with " + loadname(load, s.cores)).c_str());
    std::printf("  load average (1, 5, 15 min): %s before the runs, %s after them\n", loadbefore.c_str(),
                loadafter.c_str());
    for (const seriesfigures& f : series) {
      std::string name = threadsname(f.threads, s.cores, f.held);
      std::printf("  whole runs, %s:", name.c_str());
      for (double seconds : f.runseconds) std::printf(" %.2f s", seconds);
      std::printf("\n");
    }
    std::printf("  the program's plan beside this load: %s\n", plan.c_str());
    printsteps(headings, series, stepmb, inputmb, s);
    if (nbusy == 0) printtargets(c, series, inputmb, s);

    summaries.push_back(summariseload(c, load, nbusy, loadafter, series, headings, s));
    summaries.back().plan = plan;
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(rundir, ec);
  printsummary(c, summaries, s);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  settings s;
  readoptions(argc, argv, s);
  for (const std::string* tool : {&s.program, &s.generator})
    if (::access(tool->c_str(), X_OK) != 0) usage("cannot run " + *tool);
  s.cores = tvx::readmachinecores().usable;
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("Tessivondra whole-run benchmark\n");
  std::printf("  program: %s\n", s.program.c_str());
  std::printf("  machine: %d cores this process may use (%ld online); %s\n", s.cores, online, machinetext().c_str());
  std::printf("  load average (1, 5, 15 min) at the start: %s\n", loadaverage().c_str());
  std::printf("  %d run%s per case and thread count, the thread counts in turn; every figure is the median of its "
              "runs\n",
              s.runs, s.runs == 1 ? "" : "s");
  std::fflush(stdout);
  for (const std::string& name : s.cases)
    for (const benchcase& c : allcases)
      if (c.name == name) benchmark(s, c);
  std::printf("\nload average (1, 5, 15 min) at the end: %s\n", loadaverage().c_str());
  removerunfolders();
  return 0;
}
