// Loading an instruction text for tests; see loadtext.h.
#include "instruction/loadtext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "support/run.h"

namespace tvxtest {

void loadtext(const std::string& text, tvx::qvlinstrfile& instrfile, tvx::arguments& qvlarg) {
  std::string path = scratchdir("loadtext") + "/test.inp";
  writefile(path, text);
  // Flushing before the redirect keeps output already buffered from being lost to /dev/null;
  // stdout's descriptor is saved so it can be restored.
  std::fflush(stdout);
  int saved = ::dup(1);
  int devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);
  ::close(devnull);
  tvx::readinstructionwords(path, instrfile, qvlarg);
  // Flushing again before restoring sends the reader's buffered progress lines to /dev/null rather
  // than to the test output.
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
}

std::vector<std::string> storedlines(const tvx::qvlinstrfile& instrfile) {
  std::vector<std::string> out;
  // Lines are numbered from 1 to nlines, so a store with no lines gives an empty vector.
  for (std::int32_t i = 1; i <= instrfile.nlines; ++i) out.emplace_back(tvx::linetext(instrfile, i));
  return out;
}

}  // namespace tvxtest
