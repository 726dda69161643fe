// The main program: takes the instruction file name, opens the run log and runs the fixed
// sequence of readers, analyses and reports with a progress block before each step.
#pragma once

#include <string>

namespace tvx {

// Runs the whole program; returns the exit status of a normal end (0), also for a blank name
// at the prompt. Stops of the program's own and failures are raised as a runstop
// (platform/stops.h) for main to end the process with.
int tessivondra(int argc, char** argv);

// Writes a progress block to standard output: an empty line, the heading, 38 asterisks.
void progressblock(const std::string& heading);

}  // namespace tvx
