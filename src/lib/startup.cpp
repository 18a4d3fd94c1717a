#include "startup.h"

namespace lumetta {

int run(int, char**) { return 0; }

}  // namespace lumetta
