// Sets of processors, as the system names them: by number from 0, in lists such as "0-3,6"
// (the file sys/devices/system/cpu/online, the line Cpus_allowed_list of a task's status file,
// taskset -c). A set holds the numbers in bits, 64 to a word; the thread plan uses them to
// tell which of other tasks' processors the run may use too.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tvx {

// A set of processor numbers: number n is bit n % 64 of word n / 64. Empty: no processor (or
// not known).
struct cpuset {
  std::vector<std::uint64_t> words;
};

// The set a list of numbers and ranges names ("0-3,6,8-11"; blanks and a line end around it
// are allowed); empty when the text is not such a list, or names a processor beyond 65535.
cpuset cpulist(std::string_view text);

// The set of processors 0..n-1.
cpuset firstcpus(int n);

// Adds processor n (0..65535) to s.
void addcpu(cpuset& s, int n);

// The processors of s.
int cpucount(const cpuset& s);

// The processors in both a and b, and their number.
cpuset bothcpus(const cpuset& a, const cpuset& b);
int sharedcpus(const cpuset& a, const cpuset& b);

}  // namespace tvx
