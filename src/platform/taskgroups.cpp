// The task group of a process; see taskgroups.h.
#include "platform/taskgroups.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/cpushares.h"
#include "platform/procfiles.h"
#include "platform/textfmt.h"

namespace tvx {

namespace {

// True when word is one of the words of list, separated by sep.
bool listholds(std::string_view list, char sep, std::string_view word) {
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(sep, at), list.size());
    if (trimspace(list.substr(at, end - at)) == word) return true;
    at = end + 1;
  }
  return false;
}

// The nearest of the cgroup v2 group at path and those above it whose cgroup.controllers
// file (below mount) names the cpu controller; path itself when its file cannot be read (a
// container may see its own group as the root of the mount), "/" at the top.
std::string v2cpugroup(const std::string& mount, std::string path) {
  for (;;) {
    if (path.empty() || path == "/") return "/";
    const std::string file = mount + path + "/cgroup.controllers";
    if (::access(file.c_str(), R_OK) != 0 || listholds(trimspace(filetext(file)), ' ', "cpu")) return path;
    path.resize(path.find_last_of('/') == 0 ? 1 : path.find_last_of('/'));
  }
}

}  // namespace

std::vector<cgroupline> cgrouplines(std::string_view cgroup) {
  std::vector<cgroupline> lines;
  for (std::size_t at = 0; at < cgroup.size();) {
    const std::size_t end = std::min(cgroup.find('\n', at), cgroup.size());
    const std::string_view line = cgroup.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    lines.push_back({line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return lines;
}

bool namescpu(std::string_view controllers) { return listholds(controllers, ',', "cpu"); }

std::string cpugroup(std::string_view cgroup, const std::string& cgroupmount) {
  std::string v2path;
  bool v2 = false;
  for (const cgroupline& line : cgrouplines(cgroup)) {
    if (namescpu(line.controllers)) return "v1:" + std::string(line.path);
    if (line.controllers.empty()) {
      v2 = true;
      v2path = line.path;
    }
  }
  if (!v2) return {};
  return "v2:" + v2cpugroup(cgroupmount, v2path);
}

bool autogroupson(const std::string& root) {
  return trimspace(filetext(underroot(root, "proc/sys/kernel/sched_autogroup_enabled"))) == "1";
}

taskgroup readtaskgroup(const std::string& root, const std::string& procdir, bool autogroups) {
  taskgroup group;
  group.name = cpugroup(filetext(procdir + "/cgroup"), underroot(root, "sys/fs/cgroup"));
  if (group.name.empty() || !autogroups || (group.name != "v1:/" && group.name != "v2:/")) return group;
  // A container of its own cgroup namespace sees its group as the root, but the kernel groups
  // by session only in the true root, which has no cpu.weight of its own (cgroup v2).
  if (group.name == "v2:/" && ::access(underroot(root, "sys/fs/cgroup/cpu.weight").c_str(), F_OK) == 0) return group;
  // "/autogroup-4 nice 0": the session's group is the first word, its nice value the third.
  const std::string text = filetext(procdir + "/autogroup");
  const std::string_view line = trimspace(text);
  const std::string_view session = line.substr(0, line.find(' '));
  if (session.empty()) return {};
  group.name += " " + std::string(session);
  const std::size_t nice = line.rfind(' ');
  std::int64_t value = 0;
  if (nice != std::string_view::npos && wholenumber(line.substr(nice + 1), value))
    group.autogroupnice = static_cast<int>(std::clamp<std::int64_t>(value, -20, 19));
  return group;
}

std::vector<std::string> grouplevels(const std::string& name) {
  std::vector<std::string> levels;
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos) return levels;
  const std::size_t blank = name.find(' ');
  const std::string path = name.substr(colon + 1, blank == std::string::npos ? std::string::npos : blank - colon - 1);
  if (path.size() > 1)
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
      levels.push_back(name.substr(0, colon + 1) + path.substr(0, slash));
      if (slash == std::string::npos) break;
    }
  if (blank != std::string::npos) levels.push_back(name);  // a session's group below the root
  return levels;
}

int groupweight(const std::string& root, const std::string& level, int autogroupnice) {
  if (level.find(' ') != std::string::npos) return niceweight(autogroupnice);
  const bool v1 = level.rfind("v1:", 0) == 0;
  const std::string dir = underroot(root, "sys/fs/cgroup") + (v1 ? "/cpu" : "") + level.substr(3);
  if (trimspace(filetext(dir + "/cpu.idle")) == "1") return idleweight;
  std::int64_t value = 0;
  if (!wholenumber(trimspace(filetext(dir + (v1 ? "/cpu.shares" : "/cpu.weight"))), value) || value <= 0) return 1024;
  return v1 ? static_cast<int>(std::min<std::int64_t>(value, 1 << 20)) : cgroupv2weight(value);
}

}  // namespace tvx
