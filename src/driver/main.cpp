// Entry of the process: runs the program and ends with its exit status.
#include "driver/stops.h"
#include "driver/tessivondra.h"

int main(int argc, char** argv) { tvx::endrun(tvx::tessivondra(argc, argv)); }
