#pragma once

#include "https_fetch.h"
#include "json.h"
#include "paths.h"
#include "process_runner.h"
#include "result.h"
#include "update_install.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// A journal record that must reach the disk before the caller goes on.
using JournalRecord = std::function<void(std::string_view level, std::string_view event, Json data)>;

// Everything the updater depends on, so tests can point it at their own server and programs.
struct UpdaterInputs {
    std::vector<std::string> endpoints;
    std::string pubkey;  // the minisign public key (its file's text, or base64 of it)
    std::string current_version;
    BundleKind bundle = BundleKind::Unknown;
    std::filesystem::path appimage;
    HttpFetcher fetch;
    ProcessRunner run;
    EnvReader env;
    // Journal record that must reach the disk before the download starts.
    JournalRecord record_and_flush;
};

struct Update {
    std::string version;
    std::string url;
    std::string signature;
};

// The compiled-in endpoint, key and version, libcurl, posix_spawn and the given journal record.
Result<UpdaterInputs> configured_updater(EnvReader const& env, JournalRecord record_and_flush);

// "linux-x86_64-<kind>" then "linux-x86_64" for a packaged program, else only the latter.
std::vector<std::string> platform_keys(BundleKind kind);

// Replaces {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, also percent-encoded.
std::string endpoint_address(std::string endpoint, std::string const& current_version, BundleKind kind);

// Asks each endpoint in turn for the manifest; an update exists when it offers a higher version.
Result<std::optional<Update>> check_update(UpdaterInputs const& inputs);

// Downloads over https, verifies the minisign signature, then installs. Nothing runs unverified.
Result<void> download_and_install(UpdaterInputs const& inputs, Update const& update);

// The two commands' answers: the offered version or null; null after an install or without update.
Result<Json> check_for_update(UpdaterInputs const& inputs);
Result<Json> install_update(UpdaterInputs const& inputs);

}  // namespace lumetta
