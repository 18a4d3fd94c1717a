/*
 * Works out the application's directories from environment variables and creates directories that
 * only the user can enter. log_dir builds on data_dir and journal_dir on log_dir, so an error
 * about a missing HOME passes up through them. Lookups go through the given EnvReader and create
 * nothing; ensure_private_dir does the creating.
 */
#include "paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumetta {

EnvReader process_env() {
    return [](char const* name) -> std::optional<std::string> {
        char const* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

Result<std::filesystem::path> data_dir(EnvReader const& env) {
    // An empty or relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
        return std::filesystem::path(*xdg) / kAppIdentifier;
    auto home = env("HOME");
    if (!home || home->empty()) return make_error("could not determine the data directory: HOME is not set");
    return std::filesystem::path(*home) / ".local" / "share" / kAppIdentifier;
}

Result<std::filesystem::path> log_dir(EnvReader const& env) {
    auto base = TRY(data_dir(env));
    return base / "logs";
}

Result<std::filesystem::path> journal_dir(EnvReader const& env) {
    if (auto dir = env("LUMETTA_JOURNAL_DIR"); dir && !dir->empty()) return std::filesystem::path(*dir);
    auto logs = TRY(log_dir(env));
    return logs / "journal";
}

Result<std::filesystem::path> settings_dir(EnvReader const& env) {
    // An empty value counts as unset.
    if (auto dir = env("LUMETTA_SETTINGS_DIR"); dir && !dir->empty()) return std::filesystem::path(*dir);
    return data_dir(env);
}

Result<void> ensure_private_dir(std::filesystem::path const& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return {};
    // mkdir makes one level only, so parents come first. The root is its own parent, and the
    // comparison ends the recursion there.
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        auto parent = ensure_private_dir(dir.parent_path());
        if (parent.is_error()) return parent;
    }
    // EEXIST is accepted because the directory can appear between the check and this call. A path
    // ending in a slash also gets here, its parent step having just made the same directory.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return make_error("could not create " + dir.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace lumetta
