// The runnable tasks of other processes; see taskscan.h.
#include "platform/taskscan.h"

#include <dirent.h>

#include <algorithm>
#include <string>

#include "platform/procfiles.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// True when name is a folder of proc/ that stands for a process or a task: digits only.
bool isid(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// A process of more than one thread, whose other threads are read after every process's
// first one.
struct threadedprocess {
  std::string dir;
  std::string pidname;    // its first thread's id, read already
  std::int64_t threads = 0;
  bool firstrunning = false;
};

}  // namespace

bool readtaskstat(std::string_view line, taskstate& t) {
  const std::size_t open = line.find(" (");
  const std::size_t close = line.rfind(") ");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  if (!wholenumber(line.substr(0, open), t.pid)) return false;
  std::string_view rest = line.substr(close + 2);
  for (int field = 3; field <= 41; ++field) {
    const std::size_t blank = rest.find(' ');
    const std::string_view value = trimspace(rest.substr(0, blank));
    if (field == 3) t.running = value == "R";
    if (field == 19 && !wholenumber(value, t.nice)) return false;
    if (field == 20 && !wholenumber(value, t.threads)) return false;
    if (field == 41) return wholenumber(value, t.policy);
    if (blank == std::string_view::npos) return false;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

taskscan scanrunnable(const std::string& proc, std::int64_t ownpid, int enough,
                      const std::function<int()>& runnablenow) {
  taskscan s;
  int files = 0, mostfiles = mosttaskfiles;
  const auto lookagain = [&] {
    const int now = runnablenow ? runnablenow() : -1;
    if (now >= 0) enough = enough < 0 ? now : std::min(enough, now);
  };
  const auto over = [&] {
    return (enough >= 0 && static_cast<int>(s.tasks.size()) >= enough) || files >= mostfiles;
  };
  s.enough = enough;
  if (over()) return s;
  DIR* processes = ::opendir(proc.c_str());
  if (processes == nullptr) return s;
  std::string text;
  const std::string ownname = std::to_string(ownpid);
  std::vector<threadedprocess> threaded;
  // Each process's first thread's stat file tells of that thread and how many threads the
  // process has. (The process's own stat file would tell the same, but sums the processor
  // times of all its threads: five times the cost on a process of a thousand threads.)
  while (!over()) {
    const dirent* p = ::readdir(processes);
    if (p == nullptr) break;
    if (!isid(p->d_name) || ownname == p->d_name) continue;
    const std::string process = proc + "/" + p->d_name;
    ++files;
    taskstate first;
    if (!readsmallfile(process + "/task/" + p->d_name + "/stat", text) || !readtaskstat(text, first)) continue;
    if (first.running) s.tasks.push_back({first, process, process});
    if (first.threads > 1) threaded.push_back({process, p->d_name, first.threads, first.running});
  }
  ::closedir(processes);
  // The other threads: first of the processes whose first thread runs (a parallel job's
  // threads run together), then of the smallest processes (a pool of a thousand threads is
  // nearly always asleep).
  std::stable_sort(threaded.begin(), threaded.end(), [](const threadedprocess& a, const threadedprocess& b) {
    return a.firstrunning != b.firstrunning ? a.firstrunning : a.threads < b.threads;
  });
  if (!threaded.empty()) lookagain();
  mostfiles = std::min(mostfiles, files + mostthreadfiles);
  for (const threadedprocess& process : threaded) {
    if (over()) break;
    DIR* tasks = ::opendir((process.dir + "/task").c_str());
    if (tasks == nullptr) continue;
    while (!over()) {
      const dirent* t = ::readdir(tasks);
      if (t == nullptr) break;
      if (!isid(t->d_name) || process.pidname == t->d_name) continue;
      if (++files % 64 == 0) lookagain();
      const std::string task = process.dir + "/task/" + t->d_name;
      taskstate state;
      if (readsmallfile(task + "/stat", text) && readtaskstat(text, state) && state.running)
        s.tasks.push_back({state, process.dir, task});
    }
    ::closedir(tasks);
  }
  s.enough = enough;
  return s;
}

}  // namespace tvx
