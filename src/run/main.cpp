// Entry of the process: runs the program and ends with its exit status.
#include "platform/stops.h"
#include "run/tessivondra.h"

int main(int argc, char** argv) { tvx::endrun(tvx::tessivondra(argc, argv)); }
