/*
 * Turns a list of endpoints and the running version into an offered update, and on request into an
 * installed one. check_update fills the placeholders of each endpoint and takes the first manifest
 * that parses, which download_and_install then fetches, verifies and hands to the installer. The
 * two command functions wrap these steps as JSON answers. Nothing is kept between calls:
 * install_update asks the endpoints again rather than relying on an earlier check, and its one
 * shared state is the lock that serialises installs.
 */
#include "updater.h"

#include "app_config.h"
#include "log.h"
#include "minisign.h"
#include "update_manifest.h"

#include <exception>
#include <mutex>

namespace lumetta {

namespace {

constexpr char const* kTarget = "app_lib::updater";

#if defined(__x86_64__)
constexpr char const* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr char const* kArch = "aarch64";
#else
constexpr char const* kArch = "unknown";
#endif

// The search resumes after the inserted text, so a value that contains the placeholder itself
// cannot loop forever. `from` must not be empty, since an empty string is found at every position.
void replace_all(std::string& text, std::string const& from, std::string const& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace

std::vector<std::string> platform_keys(BundleKind kind) {
    std::string const base = std::string("linux-") + kArch;
    if (kind == BundleKind::Unknown) return {base};
    // The order matters: release_entry takes the first key it finds, so a package of the running
    // kind wins over the general entry.
    return {base + "-" + bundle_kind_text(kind), base};
}

// Works on its own copy of the endpoint. On x86-64, "{{target}}-{{arch}}" becomes "linux-x86_64";
// a name that is not in the table stays in the address as written.
std::string endpoint_address(std::string endpoint, std::string const& current_version, BundleKind kind) {
    std::pair<char const*, std::string> const values[] = {{"current_version", current_version},
                                                          {"target", "linux"},
                                                          {"arch", kArch},
                                                          {"bundle_type", bundle_kind_text(kind)}};
    for (auto const& [name, value] : values) {
        replace_all(endpoint, std::string("{{") + name + "}}", value);
        // A URL written in encoded form may use either case of hex digit, and the text search is
        // case-sensitive, so both spellings get a pass.
        replace_all(endpoint, std::string("%7B%7B") + name + "%7D%7D", value);
        replace_all(endpoint, std::string("%7b%7b") + name + "%7d%7d", value);
    }
    return endpoint;
}

// An exception from building the configuration becomes an ordinary error result here, so callers
// have one failure path to handle.
Result<UpdaterInputs> configured_updater(EnvReader const& env, JournalRecord record_and_flush) {
    config::AppConfig config;
    try {
        config = config::build_app_config();
    } catch (std::exception const& e) {
        return make_error(e.what());
    }
    UpdaterInputs inputs;
    inputs.endpoints = config.updater.endpoints;
    inputs.pubkey = config.updater.pubkey;
    inputs.current_version = config.package.version;
    inputs.bundle = running_bundle_kind(env);
    // An APPIMAGE that is set but empty counts as unset and leaves the path empty.
    if (auto appimage = env("APPIMAGE"); appimage && !appimage->empty()) inputs.appimage = *appimage;
    inputs.fetch = https_fetcher(system_tls(env), config.package.name + "/" + config.package.version + " (updater)");
    inputs.run = spawn_runner(env);
    inputs.env = env;
    inputs.record_and_flush = std::move(record_and_flush);
    return inputs;
}

Result<std::optional<Update>> check_update(UpdaterInputs const& inputs) {
    if (inputs.endpoints.empty()) return make_error("Updater does not have any endpoints set.");
    auto current = parse_version(inputs.current_version);
    if (!current) return make_error("the current version " + inputs.current_version + " is not a semantic version");

    std::optional<Release> release;
    Error last = make_error("Could not fetch a valid release JSON from the remote");
    for (auto const& endpoint : inputs.endpoints) {
        std::string const url = endpoint_address(endpoint, inputs.current_version, inputs.bundle);
        // Checked after the placeholders are filled, because the finished address is what gets
        // fetched. An endpoint that fails is skipped, not fatal.
        if (auto https = require_https(url); https.is_error()) {
            last = https.release_error();
            continue;
        }
        auto response = inputs.fetch(HttpRequest{url, {"Accept: application/json"}});
        if (response.is_error()) {
            log::error(kTarget, "update endpoint could not be reached: " + response.error());
            last = response.release_error();
            continue;
        }
        // 204 is a definite "no update": the remaining endpoints are not asked.
        if (response.value().status == 204) {
            log::debug(kTarget, "update endpoint returned 204 No Content");
            return std::optional<Update>();
        }
        if (!is_success(response.value().status)) {
            log::error(kTarget, "update endpoint did not respond with a successful status code");
            last = make_error("Could not fetch a valid release JSON from the remote");
            continue;
        }
        auto parsed = parse_release(response.value().body);
        if (parsed.is_error()) {
            log::error(kTarget, "failed to deserialize update response: " + parsed.error());
            last = parsed.release_error();
            continue;
        }
        release = std::move(parsed).value();
        // The first manifest that parses decides, even if a later endpoint would offer a higher
        // version.
        break;
    }
    // With every endpoint failed, the caller sees the error of the last one tried.
    if (!release) return last;
    // An equal version is no update either. Build metadata does not count, so 1.2.0+5 offered to
    // 1.2.0 yields nothing. The platform entry is looked up only afterwards, so a manifest lacking
    // this platform is an error only when its version is higher.
    if (compare_versions(release->version, *current) <= 0) return std::optional<Update>();
    auto entry = TRY(release_entry(*release, platform_keys(inputs.bundle)));
    return std::optional<Update>(Update{version_text(release->version), entry.url, entry.signature});
}

Result<void> download_and_install(UpdaterInputs const& inputs, Update const& update) {
    // This address comes from the manifest, not from the endpoint list, so it needs its own check.
    TRY(require_https(update.url));
    auto response = TRY(inputs.fetch(HttpRequest{update.url, {"Accept: application/octet-stream"}}));
    if (!is_success(response.status))
        return make_error("Download request failed with status: " + std::to_string(response.status));
    // Must stay ahead of install_package. The bytes verified are the same in-memory body that is
    // installed, with no second download in between.
    if (auto verified = minisign_verify(inputs.pubkey, update.signature, response.body); verified.is_error())
        return make_error("the update's signature is not valid: " + verified.error());
    InstallTarget target{inputs.bundle, inputs.appimage, inputs.env, inputs.run};
    return install_package(target, response.body);
}

Result<Json> check_for_update(UpdaterInputs const& inputs) {
    auto update = TRY(check_update(inputs));
    if (!update) return Json(nullptr);
    return Json(update->version);
}

Result<Json> install_update(UpdaterInputs const& inputs) {
    // One install at a time: two would write the same package files.
    static std::mutex installing;
    // Held until the function returns, so a second caller waits and then runs its own check.
    std::lock_guard lock(installing);
    auto update = TRY(check_update(inputs));
    if (!update) return Json(nullptr);
    inputs.record_and_flush("info", "update_install_started",
                            Json{{"from", inputs.current_version}, {"to", update->version}});
    TRY(download_and_install(inputs, *update));
    return Json(nullptr);
}

}  // namespace lumetta
