// The task group of a process; see taskgroups.h.
#include "platform/taskgroups.h"

#include <unistd.h>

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

std::string cpugroup(std::string_view cgroup, const std::string& cgroupmount) {
  // Each line is "hierarchy-ID:controllers:path"; cgroup v2's has no controllers.
  std::string v2path;
  bool v2 = false;
  for (std::size_t at = 0; at < cgroup.size();) {
    const std::size_t end = std::min(cgroup.find('\n', at), cgroup.size());
    const std::string_view line = cgroup.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (listholds(controllers, ',', "cpu")) return "v1:" + std::string(path);
    if (controllers.empty()) {
      v2 = true;
      v2path = path;
    }
  }
  if (!v2) return {};
  return "v2:" + v2cpugroup(cgroupmount, v2path);
}

bool autogroupson(const std::string& root) {
  return trimspace(filetext(underroot(root, "proc/sys/kernel/sched_autogroup_enabled"))) == "1";
}

std::string taskgroup(const std::string& root, const std::string& procdir, bool autogroups) {
  std::string group = cpugroup(filetext(procdir + "/cgroup"), underroot(root, "sys/fs/cgroup"));
  if (group.empty() || !autogroups || (group != "v1:/" && group != "v2:/")) return group;
  // "/autogroup-4 nice 0": the session's group is the first word.
  const std::string text = filetext(procdir + "/autogroup");
  const std::string_view session = trimspace(text).substr(0, trimspace(text).find(' '));
  if (session.empty()) return {};
  return group + " " + std::string(session);
}

}  // namespace tvx
