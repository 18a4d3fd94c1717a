// The module has no clock of its own: wall-clock stamps only label debug recordings, which this
// build never makes.
#include "rtc_base/time_utils.h"

namespace rtc {

int64_t TimeMillis() { return 0; }
int64_t TimeUTCMillis() { return 0; }

}  // namespace rtc
