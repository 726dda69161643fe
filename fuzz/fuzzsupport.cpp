// The shared part of the fuzz targets; see fuzzsupport.h.
#include "fuzzsupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/channels.h"
#include "platform/stops.h"

namespace tvxfuzz {

namespace {

// The scratch directory of this process, removed at its normal end. A plain character array,
// so that the exit handler needs nothing that may already be destroyed.
char scratch[4096];

void removescratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

[[noreturn]] void startfailed(const char* what) {
  std::perror(what);
  std::abort();
}

// Where the scratch directory is made: in $TVX_FUZZ_SCRATCH when it is set (fuzz/run.sh
// makes one per run and removes it afterwards, also after a finding or an interruption,
// which end the process without its exit handlers); else in memory (/dev/shm) where the
// system has it, since a disk file system writes back a file that is emptied and written
// again at every close, which makes each input wait for the disk; else $TMPDIR or /tmp.
const char* scratchbase() {
  const char* given = std::getenv("TVX_FUZZ_SCRATCH");
  if (given != nullptr && *given != '\0') return given;
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Standard output as fuzzstart set it (/dev/null), put back after a captured read.
int quietout = -1;

// The number of descriptors the process has open (the one that lists them included).
int opendescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int n = 0;
  while (::readdir(dir) != nullptr) ++n;
  ::closedir(dir);
  return n;
}

// An internal error is a stop no input may cause: aborts with its line on standard error.
void abortoninternal(const tvx::runstop& stop) {
  if (stop.kind != tvx::stopkind::internal) return;
  std::fprintf(stderr, "tvxfuzz: the input caused an internal error: %s\n", stop.line.c_str());
  std::abort();
}

// Closes every channel after a read and aborts when the process then has more descriptors
// open than the openbefore it had before the read: the reader left a file open.
void closeafterread(int openbefore) {
  tvx::io::closeall();
  if (opendescriptors() != openbefore) {
    std::fprintf(stderr, "tvxfuzz: the reader left a file open\n");
    std::abort();
  }
}

}  // namespace

void fuzzstart() {
  std::snprintf(scratch, sizeof scratch, "%s/tvxfuzz-XXXXXX", scratchbase());
  if (::mkdtemp(scratch) == nullptr) startfailed("tvxfuzz: cannot make a scratch directory");
  if (::chdir(scratch) != 0) startfailed("tvxfuzz: cannot enter the scratch directory");
  std::atexit(removescratch);
  std::fflush(stdout);
  const int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull < 0 || ::dup2(devnull, 1) < 0) startfailed("tvxfuzz: cannot send standard output to /dev/null");
  quietout = devnull;
}

void writeinput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) startfailed("tvxfuzz: cannot write the input file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) startfailed("tvxfuzz: cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void writetext(const std::string& name, const std::string& text) {
  writeinput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void runreader(const std::function<void()>& reader) {
  const int openbefore = opendescriptors();
  try {
    reader();
  } catch (const tvx::runstop& stop) {
    abortoninternal(stop);
  }
  closeafterread(openbefore);
}

std::string readoutcome(const std::function<void()>& reader, const std::function<std::string()>& describe) {
  std::fflush(stdout);
  const int screen = ::open("screen.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (screen < 0 || ::dup2(screen, 1) < 0) startfailed("tvxfuzz: cannot capture standard output");
  std::string outcome;
  const int openbefore = opendescriptors();
  try {
    reader();
    outcome = "normal end\n" + describe();
  } catch (const tvx::runstop& stop) {
    abortoninternal(stop);
    outcome = "stop of kind " + std::to_string(static_cast<int>(stop.kind)) + ", status " +
              std::to_string(stop.status) + ": " + stop.line + "\n";
  }
  closeafterread(openbefore);
  std::fflush(stdout);
  if (::dup2(quietout, 1) < 0) startfailed("tvxfuzz: cannot send standard output to /dev/null");
  std::string written;
  char buffer[4096];
  ssize_t n;
  ::lseek(screen, 0, SEEK_SET);
  while ((n = ::read(screen, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<std::size_t>(n));
  ::close(screen);
  return outcome + "standard output:\n" + written;
}

void comparechunked(const std::uint8_t* data, std::size_t size,
                    const std::function<std::string(tvx::workteam&, const tvx::chunking&)>& outcome) {
  // FNV-1a over the input: the same input is always cut the same way.
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  const tvx::chunking whole{std::size_t{1} << 30, std::size_t{1} << 30};
  // A block shorter than a line grows to hold it; the largest blocks leave one block.
  const tvx::chunking cut{1 + (hash >> 16) % 256, 1 + hash % 64};
  const int threads = 2 + static_cast<int>((hash >> 8) % 3);
  // The teams live as long as the fuzzer: starting threads for every input would be most of
  // its time.
  static tvx::workteam solo;
  static tvx::workteam teams[3];
  tvx::workteam& team = teams[threads - 2];
  if (team.size != threads) tvx::startteam(team, threads);
  const std::string once = outcome(solo, whole);
  const std::string cutup = outcome(team, cut);
  if (once != cutup) {
    // Written with fwrite: a message may quote the input's bytes, a zero byte among them.
    std::fprintf(stderr, "tvxfuzz: read in blocks of %zu, chunks of %zu on %d threads, the outcome differs from one read\n",
                 cut.blockbytes, cut.chunkbytes, team.size);
    std::fputs("--- one read:\n", stderr);
    std::fwrite(once.data(), 1, once.size(), stderr);
    std::fputs("--- cut up:\n", stderr);
    std::fwrite(cutup.data(), 1, cutup.size(), stderr);
    std::abort();
  }
}

std::string namefield(const std::string& name, std::size_t width) {
  std::string field = name;
  if (field.size() < width) field.resize(width, ' ');
  return field;
}

}  // namespace tvxfuzz
