#include "journal.h"

namespace lumetta::journal {

// FIXME: the session journal is not built yet; start-up already calls it in the right places.
Result<void> init(std::filesystem::path const&, std::string const&) { return make_error("not available yet"); }
void record(std::string_view, std::string_view, Json) {}
void end_session(std::string_view) {}

}  // namespace lumetta::journal
