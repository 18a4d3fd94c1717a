/*
 * Builds the application's compiled-in configuration: package data, the start-up windows, the
 * updater settings and an icon drawn in code. build_app_config checks its own version string with
 * parse_semver and throws if that fails, and plugin_settings then turns the updater part of the
 * result into JSON. The log browser's window is built separately and is not in the configured
 * list. The update endpoint and key come from build macros, and compilation stops without them.
 * Nothing is kept between calls.
 */
#include "app_config.h"

#include <cmath>
#include <stdexcept>

#ifndef LUMETTA_UPDATE_ENDPOINT
#error "LUMETTA_UPDATE_ENDPOINT is a build setting"
#endif
#ifndef LUMETTA_UPDATE_PUBKEY
#error "LUMETTA_UPDATE_PUBKEY is a build setting"
#endif

namespace lumetta::config {

// Accepts exactly three dot-separated numbers: "4.12.0" gives 4, 12 and 0, while "4.12", "4.012.0"
// and "4.12.0-beta" give nullopt.
std::optional<SemVer> parse_semver(std::string const& text) {
    SemVer version;
    int* parts[] = {&version.major, &version.minor, &version.patch};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // At most nine digits, so the largest part is 999999999, which fits a 32-bit int and keeps
        // stoi from throwing.
        if (pos == start || pos - start > 9) return std::nullopt;
        // No leading zeros in a semantic version.
        if (pos - start > 1 && text[start] == '0') return std::nullopt;
        *parts[i] = std::stoi(text.substr(start, pos - start));
        if (i < 2) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return version;
}

namespace {

// The window icon: a rounded violet tile with a light ring, drawn once at build of the context.
std::array<std::uint8_t, kIconSize * kIconSize * 4> draw_icon() {
    // Zeroed, so pixels skipped below stay fully transparent.
    std::array<std::uint8_t, kIconSize * kIconSize * 4> pixels{};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // Measured from pixel centres, which keeps the drawing symmetric: columns 15 and 16
            // lie at -0.5 and 0.5.
            double dx = x + 0.5 - kIconSize / 2.0, dy = y + 0.5 - kIconSize / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            auto* p = &pixels[static_cast<std::size_t>((y * kIconSize + x) * 4)];
            // Pixel (0, 15) is about 15.51 from the centre and is skipped, so the outermost rows
            // and columns stay clear.
            if (r > 15.5) continue;
            bool ring = r > 7.0 && r < 10.5;
            p[0] = ring ? 0xf2 : 0x6d;
            p[1] = ring ? 0xee : 0x4a;
            p[2] = ring ? 0xff : 0xd8;
            p[3] = 0xff;
        }
    }
    return pixels;
}

}  // namespace

AppConfig build_app_config() {
    AppConfig config;
    config.package.name = "Lumetta";
    config.package.version = "4.12.0";
    auto semver = parse_semver(config.package.version);
    if (!semver) throw std::runtime_error("the package version is not a semantic version");
    config.package.semver = *semver;
    config.package.authors = "The Lumetta developers";
    config.package.description = "A desktop chat client that keeps your identity and messages yours";
    config.identifier = "q-vorn.lumetta";

    WindowConfig main;
    // The access rules grant commands by this literal label; renaming it here alone would leave
    // the page without them.
    main.label = "main";
    main.url = "index.html";
    main.title = "Lumetta";
    main.width = 1200;
    main.height = 800;
    main.min_width = 800;
    main.min_height = 500;
    main.visible = false;
    main.decorations = false;
    main.drag_drop_enabled = false;
    config.windows.push_back(main);

    WindowConfig splash;
    splash.label = "splash";
    splash.url = "splash.html";
    splash.title = "Lumetta";
    splash.width = 420;
    splash.height = 260;
    splash.center = true;
    splash.resizable = false;
    splash.visible = true;
    splash.decorations = false;
    splash.always_on_top = true;
    config.windows.push_back(splash);

    config.updater.endpoints = {LUMETTA_UPDATE_ENDPOINT};
    config.updater.pubkey = LUMETTA_UPDATE_PUBKEY;
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    config.icon_rgba = draw_icon();
    return config;
}

WindowConfig log_browser_window() {
    WindowConfig window;
    // The access rules spell this label out as "logbrowser", so the constant and that table must
    // change together.
    window.label = kLogBrowserLabel;
    window.url = "index.html";
    window.title = "Lumetta \u2014 Log Browser";
    window.width = 1100;
    window.height = 750;
    window.min_width = 700;
    window.min_height = 450;
    return window;
}

nlohmann::json plugin_settings(AppConfig const& config) {
    return nlohmann::json{{"updater", {{"endpoints", config.updater.endpoints}, {"pubkey", config.updater.pubkey}}}};
}

}  // namespace lumetta::config
