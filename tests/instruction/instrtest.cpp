// Helpers for the instruction reader tests; see instrtest.h.
#include "instruction/instrtest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/textfmt.h"
#include "support/run.h"

namespace tvxtest {

void loadtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg) {
  std::string path = scratchdir("loadtext") + "/test.inp";
  writefile(path, text);
  std::fflush(stdout);
  int saved = ::dup(1);
  int devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);
  ::close(devnull);
  tvx::readinstructionwords(path, instrfile, qvlarg);
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
}

void resetinstruction() {
  tvx::dirinformation = tvx::typedirinformation{};
  for (tvx::nameslist* list : {&tvx::intname, &tvx::realname, &tvx::alphaname, &tvx::pedname, &tvx::ermname,
                               &tvx::ermpedname, &tvx::snpname, &tvx::regname, &tvx::traitname, &tvx::weightname,
                               &tvx::fixedname, &tvx::randomname, &tvx::covname, &tvx::cvrtraitname})
    *list = tvx::nameslist{};
  tvx::cmdgiven.assign(tvx::cmdgiven.size(), false);
  tvx::qualisused.assign(tvx::qualisused.size(), false);
  tvx::cmdline.assign(tvx::cmdline.size(), 0);
  tvx::firstline.assign(tvx::firstline.size(), 0);
  tvx::lastline.assign(tvx::lastline.size(), 0);
  tvx::chrline.assign(tvx::chrlinelength, ' ');
}

void passtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg) {
  resetinstruction();
  loadtext(text, instrfile, qvlarg);
  tvx::getpar(instrfile, qvlarg);
}

std::vector<std::string> maskabort(const std::string& out) {
  std::vector<std::string> result = lines(out);
  for (std::string& line : result)
    if (isabortline(line)) line = "<aborted>";
  return result;
}

std::vector<std::string> inputerror(int iline, const std::string& msg, const std::string& given,
                                    const std::string& full) {
  std::vector<std::string> report = {""};
  report.push_back(iline > 0 ? " INPUT ERROR on Line number:" + tvx::inttext(iline, 8) : " INPUT ERROR");
  report.push_back(" " + msg);
  if (!given.empty()) report.push_back(" Given: " + given);
  if (!full.empty()) {
    report.push_back(" Full information:");
    report.push_back(" " + full);
  }
  report.push_back("<aborted>");
  report.push_back("");
  return report;
}

std::vector<std::string> storedlines(const tvx::qvlinstrfile& instrfile) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= instrfile.nlines; ++i) out.emplace_back(tvx::linetext(instrfile, i));
  return out;
}

bool isabortline(const std::string& line) {
  const std::string prefix = " Program aborted at ";
  if (line.size() != prefix.size() + 24 || line.compare(0, prefix.size(), prefix) != 0) return false;
  // a: letter, d: digit, D: day tens (blank or 1-3), other characters as they stand
  const std::string pattern = "aaa aaa Dd dd:dd:dd dddd";
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    char c = line[prefix.size() + k];
    bool ok = pattern[k] == 'a'   ? std::isalpha(static_cast<unsigned char>(c)) != 0
              : pattern[k] == 'd' ? std::isdigit(static_cast<unsigned char>(c)) != 0
              : pattern[k] == 'D' ? c == ' ' || (c >= '1' && c <= '3')
                                  : c == pattern[k];
    if (!ok) return false;
  }
  return true;
}

}  // namespace tvxtest
