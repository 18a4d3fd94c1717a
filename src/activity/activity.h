#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

namespace lumetta::activity {

// The body of "detect_activity": decodes `want` (the raw value of its key) strictly and answers
// the list of what runs. This host detects nothing, so a valid request answers an empty list.
Result<Json> detect_activity(Json const& want);

}  // namespace lumetta::activity
