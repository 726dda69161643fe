// Named pipes for tests of inputs that are read in one pass: a child process writes a text
// into a pipe made at a path, as a shell's process substitution or a producer program would.
#pragma once

#include <sys/types.h>

#include <string>

namespace tvxtest {

struct pipewriter {
  std::string path;  // where the named pipe stands
  pid_t pid = -1;    // the writing child
};

// Makes a named pipe at path (nothing may stand there) and starts a child that opens it for
// writing, writes text and closes it. The child waits until a reader opens the pipe.
pipewriter startpipewriter(const std::string& path, const std::string& text);

// Waits for the writer to end and tells whether it wrote the whole text. A writer whose pipe
// no reader opened, or whose reader stopped early, is released first, so this never hangs.
bool endpipewriter(const pipewriter& w);

}  // namespace tvxtest
