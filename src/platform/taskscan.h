// The tasks of other processes that are running or ready to run, found in the system's
// proc/ folder as cheaply as the machine allows: a machine may hold tens of thousands of
// threads, nearly all asleep, and each file read costs some 10 microseconds (more on a
// virtual machine). So the stat file of each process's first thread is read first, which
// tells of a process of one thread all there is and of a process of many how many it has,
// and the files of the other threads of a process only after that, for as long as the
// runnable tasks the caller expects (the load line's count) have not all been found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// The most files one reading of the machine looks at of each kind: the stat files of
// processes and of threads all told, and the files that tell the groups and processors of
// the runnable tasks found; and of the stat files, those of threads beyond each process's
// first (a busy process's first thread nearly always runs, and the threads of a pool of a
// thousand nearly all sleep). Those beyond are not read: a runnable task not seen, or whose
// group was not read, counts as keeping a processor.
constexpr int mosttaskfiles = 1024;
constexpr int mostthreadfiles = 256;

// The scheduling classes of a task's stat line (field 41) that matter here.
constexpr std::int64_t policy_fifo = 1, policy_rr = 2, policy_idle = 5, policy_deadline = 6;

// What a task's stat line tells of it.
struct taskstate {
  std::int64_t pid = 0;
  bool running = false;       // state R: running or ready to run
  std::int64_t nice = 0;
  std::int64_t threads = 1;   // of its process
  std::int64_t policy = 0;    // scheduling class
};

// Reads a line of proc/<pid>/stat or proc/<pid>/task/<tid>/stat: "pid (name) state ..." with
// the nice value in field 19, the process's threads in field 20 and the scheduling class in
// field 41 (the name may hold blanks and parentheses, so the fields count from its last ')').
// False when the line is not one.
bool readtaskstat(std::string_view line, taskstate& t);

// A runnable task that a scan found, and the folders of its process and of the task itself
// (the same for a process's first thread).
struct runnabletask {
  taskstate state;
  std::string processdir;
  std::string taskdir;
};

// What a scan found.
struct taskscan {
  std::vector<runnabletask> tasks;
  int enough = -1;  // the tasks it looked for, as last lowered (see scanrunnable)
};

// The runnable tasks of the processes below proc (the folder proc/), but for those of the
// process ownpid: first the stat file of every process's first thread
// (proc/<pid>/task/<pid>/stat), then those of the other threads of the processes of more
// than one thread, those whose first thread runs first, then those of fewest threads.
// Stops once enough tasks are found (enough < 0: no such bound; 0: reads nothing) or after
// mosttaskfiles files, of which at most mostthreadfiles task files. Before the task files,
// and after every 64 of them, runnablenow (unless empty) tells how many tasks run now (-1:
// it cannot tell), and enough is lowered to that: tasks that ran when enough was counted
// may have stopped, and are not looked for among a machine's thousands of sleeping
// threads. A file that cannot be read (its task ended meanwhile) is passed over.
taskscan scanrunnable(const std::string& proc, std::int64_t ownpid, int enough,
                      const std::function<int()>& runnablenow = {});

}  // namespace tvx
