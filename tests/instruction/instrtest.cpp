// Helpers for the instruction reader tests; see instrtest.h.
#include "instruction/instrtest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/textfmt.h"
#include "support/run.h"

namespace tvxtest {

namespace {

// Points standard output at /dev/null until the guard ends, also when a stop is raised.
struct quietstdout {
  // A duplicate of descriptor 1, so the real standard output can be put back when the guard ends.
  int saved;
  quietstdout() : saved(::dup(1)) {
    // Flushing before the redirect sends output already buffered to the real standard output, not
    // to /dev/null.
    std::fflush(stdout);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::close(devnull);
  }
  // The destructor also runs while a stop unwinds through loadtext, so standard output is restored
  // in either case.
  ~quietstdout() {
    // Flushing first sends the reader's buffered progress lines to /dev/null and not to the
    // restored output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
  }
};

}  // namespace

tvx::instructionreader loadtext(const std::string& text) {
  std::string path = scratchdir("loadtext") + "/test.inp";
  writefile(path, text);
  quietstdout quiet;
  // quiet lives until the return, so all of loadinstructionwords runs with output silenced.
  return tvx::loadinstructionwords(path);
}

tvx::instructionreader passtext(const std::string& text) {
  tvx::instructionreader r = loadtext(text);
  tvx::readsections(r);
  return r;
}

std::vector<std::string> maskabort(const std::string& out) {
  std::vector<std::string> result = lines(out);
  // Every date line is replaced, not only the first.
  for (std::string& line : result)
    if (isabortline(line)) line = "<aborted>";
  return result;
}

std::vector<std::string> inputerror(int iline, const std::string& msg, const std::string& given,
                                    const std::string& full) {
  std::vector<std::string> report = {""};
  // inttext right-aligns the line number in 8 columns; 12 gives "      12". A number of 0 or less
  // gives the heading without a number.
  report.push_back(iline > 0 ? " INPUT ERROR on Line number:" + tvx::inttext(iline, 8) : " INPUT ERROR");
  report.push_back(" " + msg);
  if (!given.empty()) report.push_back(" Given: " + given);
  if (!full.empty()) {
    report.push_back(" Full information:");
    report.push_back(" " + full);
  }
  // This placeholder stands where maskabort puts the date line, so the two compare line by line.
  report.push_back("<aborted>");
  report.push_back("");
  return report;
}

std::vector<std::string> storedlines(const tvx::instructionstore& store) {
  std::vector<std::string> out;
  // Store lines are numbered from 1 to nlines.
  for (std::int32_t i = 1; i <= store.nlines; ++i) out.emplace_back(tvx::linetext(store, i));
  return out;
}

bool isabortline(const std::string& line) {
  const std::string prefix = " Program aborted at ";
  // The line must be exactly the prefix plus 24 characters, so a date line with anything after it
  // fails.
  if (line.size() != prefix.size() + 24 || line.compare(0, prefix.size(), prefix) != 0) return false;
  // a: letter, d: digit, D: day tens (blank or 1-3), other characters as they stand
  const std::string pattern = "aaa aaa Dd dd:dd:dd dddd";
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    char c = line[prefix.size() + k];
    // For example, "Mon Dec  4 07:01:42 2026" passes with a blank in the D place, and "Mon Dec 14
    // ..." passes with a 1.
    bool ok = pattern[k] == 'a'   ? std::isalpha(static_cast<unsigned char>(c)) != 0
              : pattern[k] == 'd' ? std::isdigit(static_cast<unsigned char>(c)) != 0
              : pattern[k] == 'D' ? c == ' ' || (c >= '1' && c <= '3')
                                  : c == pattern[k];
    if (!ok) return false;
  }
  return true;
}

}  // namespace tvxtest
