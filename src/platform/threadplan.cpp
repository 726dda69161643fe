// How many threads a run starts; see threadplan.h.
#include "platform/threadplan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/textfmt.h"

namespace tvx {

namespace {

// True when text is word in any case.
bool sameword(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A positive whole number of decimal digits, held at the largest 64-bit value when larger; 0
// for anything else.
std::int64_t positivenumber(std::string_view text) {
  text = trimspace(text);
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    value = value > (std::numeric_limits<std::int64_t>::max() - digit) / 10 ? std::numeric_limits<std::int64_t>::max()
                                                                            : value * 10 + digit;
  }
  return value;
}

// The first number of a list of positive numbers separated by commas, and in written its
// digits without leading zeros; 0 (written untouched) when any of them is not one.
std::int64_t firstoflist(std::string_view text, std::string& written) {
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    if (positivenumber(rest.substr(0, comma)) == 0) return 0;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const std::string_view first = trimspace(text.substr(0, text.find(',')));
  written = first.substr(first.find_first_not_of('0'));
  return positivenumber(first);
}

}  // namespace

threadsettings parsethreadsettings(const char* numthreads, const char* dynamic, const char* waitpolicy) {
  threadsettings s;
  if (numthreads != nullptr) s.numthreads = firstoflist(numthreads, s.numthreadstext);
  if (dynamic != nullptr) {
    const std::string_view d = trimspace(dynamic);
    s.dynamic = sameword(d, "true") ? 1 : sameword(d, "false") ? 0 : -1;
  }
  if (waitpolicy != nullptr) {
    const std::string_view w = trimspace(waitpolicy);
    s.wait = sameword(w, "active")    ? waitpolicy::active
             : sameword(w, "passive") ? waitpolicy::passive
                                      : waitpolicy::brief;
  }
  return s;
}

threadsettings readthreadsettings() {
  return parsethreadsettings(std::getenv("OMP_NUM_THREADS"), std::getenv("OMP_DYNAMIC"),
                             std::getenv("OMP_WAIT_POLICY"));
}

threadplan planthreads(const threadsettings& user, const machinecores& machine) {
  threadplan plan;
  plan.wait = user.wait;
  const int usable = std::max(machine.usable, 1);
  plan.cores = usable;
  // Under a limit of processor time the run takes one thread, unless told otherwise: more
  // threads use more processor time for the same work (on a national case 2 threads some 15%
  // more, 8 threads 30 to 60% more), so a run that fits the limit on one thread might not.
  const int free = machine.cputimelimit ? 1 : std::clamp(machine.allowed - machine.busy, 1, usable);
  if (user.numthreads > 0) {
    plan.bydefault = false;
    plan.threads = static_cast<int>(std::min<std::int64_t>(user.numthreads, mostthreads));
    if (user.dynamic == 1)
      plan.threads = std::min(plan.threads, free);  // the user lets the run take fewer
    else {
      plan.asked = user.numthreads;
      plan.askedtext = user.numthreadstext.empty() ? inttextshort(user.numthreads) : user.numthreadstext;
    }
    return plan;
  }
  const int wanted = user.dynamic == 0 ? usable : free;
  plan.threads = std::min(wanted, mostthreads);
  plan.why = wanted < usable         ? (machine.cputimelimit ? fewerreason::cputimelimit : fewerreason::otherwork)
             : plan.threads < usable ? fewerreason::mostthreads
                                     : fewerreason::none;
  return plan;
}

std::string fewerthreadsline(const threadplan& plan, int started, std::size_t limitallows) {
  const std::string running = " Running with " + inttextshort(started);
  if (!plan.bydefault) {
    if (plan.asked <= 0 || plan.asked <= started) return {};
    return running + (started == 1 ? " thread" : " threads") + " (OMP_NUM_THREADS asks for " + plan.askedtext + ")";
  }
  if (started >= plan.cores) return {};
  const std::string ofcores = running + " of " + inttextshort(plan.cores) + " cores (";
  // A limit of address space that alone gives no more threads is named first: it is the
  // user's own setting, whatever the machine's load.
  if (limitallows <= static_cast<std::size_t>(started)) return ofcores + "an address-space limit holds no more threads)";
  if (started < plan.threads) return ofcores + "the system gives no more threads)";
  switch (plan.why) {
    case fewerreason::otherwork: return ofcores + "other work takes the rest)";
    case fewerreason::cputimelimit:
      return running + (started == 1 ? " thread" : " threads") +
             " (a limit of processor time is set; see OMP_NUM_THREADS)";
    case fewerreason::mostthreads: return ofcores + inttextshort(mostthreads) + " threads are the most the program starts)";
    case fewerreason::none: break;
  }
  return {};
}

}  // namespace tvx
