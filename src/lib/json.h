#pragma once

#include <nlohmann/json.hpp>

namespace lumetta {
using Json = nlohmann::json;
}
