// Entry of the process and its one exit point: runs the program, and turns a stop raised
// anywhere in it into the stop's message and exit status.
#include <exception>

#include "platform/stops.h"
#include "run/tessivondra.h"

int main(int argc, char** argv) {
  try {
    return tvx::tessivondra(argc, argv);
  } catch (const tvx::runstop& stop) {
    return tvx::finishstop(stop);
  } catch (...) {
    return tvx::finishstop(tvx::unexpectedstop(std::current_exception()));
  }
}
