// How the scheduler divides processors among task groups; see cpushares.h.
#include "platform/cpushares.h"

#include <algorithm>
#include <cstdint>

namespace tvx {

namespace {

// The kernel's weights of the nice values -20 to 19 (sched_prio_to_weight).
constexpr int niceweights[40] = {
    88761, 71755, 56483, 46273, 36291, 29154, 23254, 18705, 14949, 11916, 9548, 7620, 6100, 4904,
    3906,  3121,  2501,  1991,  1586,  1277,  1024,  820,   655,   526,   423,   335,  272,  215,
    172,   137,   110,   87,    70,    56,    45,    36,    29,    23,    18,    15,
};

}  // namespace

int niceweight(int nice) { return niceweights[std::clamp(nice, -20, 19) + 20]; }

int cgroupv2weight(long long value) {
  const std::int64_t held = std::clamp<long long>(value, 1, 10000);
  return static_cast<int>((held * 1024 + 50) / 100);
}

double openshare(double capacity, double weight, const std::vector<sharer>& beside) {
  if (capacity <= 0) return 0;
  // Those that need least for their weight are served first; once one needs more than its
  // part of what is left, it and every one after it take their parts.
  std::vector<sharer> order;
  for (const sharer& s : beside)
    if (s.weight > 0 && s.demand > 0) order.push_back(s);
  std::sort(order.begin(), order.end(),
            [](const sharer& a, const sharer& b) { return a.demand * b.weight < b.demand * a.weight; });
  double left = capacity, weights = weight;
  for (const sharer& s : order) weights += s.weight;
  for (const sharer& s : order) {
    if (s.demand * weights > left * s.weight) break;
    left -= s.demand;
    weights -= s.weight;
  }
  return weights > 0 ? std::max(left * weight / weights, 0.0) : 0;
}

double threadroom(double capacity, const std::vector<sharelevel>& path, double ownbusy,
                  const std::vector<sharer>& ownchildren, double threadweight) {
  double share = std::max(capacity, 0.0);
  for (const sharelevel& level : path) share = openshare(share, level.pathweight, level.beside);
  // In its own group each thread gets a whole processor while every group below it gets no
  // more than a task of the thread's weight would; the group's tasks that do not give way
  // take theirs whole.
  double room = share - ownbusy;
  for (const sharer& child : ownchildren) room -= std::min(child.demand, child.weight / threadweight);
  return room;
}

}  // namespace tvx
