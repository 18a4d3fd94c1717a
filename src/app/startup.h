#pragma once

namespace lumetta {

// The program's entry: sets up the host, runs the event loop until exit.
int run(int argc, char** argv);

}  // namespace lumetta
