#pragma once

#include "json.h"
#include "result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// A semantic version (2.0.0): numbers, pre-release identifiers, build metadata.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::string build;
};

// Strict semantic version; one leading "v" is tolerated, as release tags often carry it.
std::optional<Version> parse_version(std::string_view text);
std::string version_text(Version const& version);
// Semantic-version precedence: negative, zero or positive. Build metadata does not count.
int compare_versions(Version const& a, Version const& b);

// Whether `text` is an RFC 3339 date and time, e.g. "2024-05-01T12:00:00Z".
bool is_rfc3339(std::string_view text);

struct ReleaseEntry {
    std::string url;
    std::string signature;
};

// What an update endpoint answers.
struct Release {
    Version version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::optional<std::map<std::string, ReleaseEntry>> platforms;
    std::optional<std::string> url;  // one-platform manifests
    std::optional<std::string> signature;
};

Result<Release> parse_release(std::string_view body);

// The entry for the first platform key found, or the top-level one when there is no "platforms".
Result<ReleaseEntry> release_entry(Release const& release, std::vector<std::string> const& platform_keys);

}  // namespace lumetta
