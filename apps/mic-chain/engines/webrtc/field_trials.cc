// No experiments are configured: every field trial keeps the module's default behaviour.
#include "system_wrappers/include/field_trial.h"

namespace webrtc {
namespace field_trial {

std::string FindFullName(absl::string_view) { return std::string(); }

}  // namespace field_trial
}  // namespace webrtc
