#pragma once

#include "paths.h"
#include "process_runner.h"
#include "result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetta {

// The kind of package the running program came from.
enum class BundleKind { Unknown, Deb, Rpm, AppImage };

// The packaging mark in this program file, or AppImage when APPIMAGE is set.
BundleKind running_bundle_kind(EnvReader const& env);
// "deb", "rpm", "appimage" or "unknown".
char const* bundle_kind_text(BundleKind kind);

bool is_deb_package(std::string_view bytes);
bool is_rpm_package(std::string_view bytes);

struct InstallTarget {
    BundleKind kind = BundleKind::Unknown;
    std::filesystem::path appimage;  // the running AppImage, when there is one
    EnvReader env;                   // TMPDIR, XDG_CACHE_HOME, HOME and PATH
    ProcessRunner run;
};

// Installs a package whose signature was already verified. Debian and RPM packages go to the
// system installer through pkexec, else sudo with a password asked by a dialog; an AppImage
// replaces the running file, which is put back when that fails.
Result<void> install_package(InstallTarget const& target, std::string const& package);

}  // namespace lumetta
