/*
 * Holds the built-in application configuration to its expected values: package data, the two
 * windows, the updater settings and the icons. Each test builds a fresh configuration, so no state
 * passes between them. The updater test goes further than comparing fields and decodes the public
 * key through both of its base64 layers. Version parsing is checked separately with accepted and
 * refused texts.
 */
#include "app_config.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace lumetta {
namespace {

TEST(AppConfig, PackageAndWindows) {
    auto config = config::build_app_config();
    EXPECT_EQ(config.package.name, "Lumetta");
    EXPECT_EQ(config.package.version, "4.12.0");
    EXPECT_EQ(config.package.semver.major, 4);
    EXPECT_EQ(config.package.semver.minor, 12);
    EXPECT_EQ(config.identifier, "q-vorn.lumetta");
    // The tests below index windows 0 and 1, so a wrong count must stop here. The order matters
    // too: main comes first, splash second.
    ASSERT_EQ(config.windows.size(), 2u);

    auto const& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Lumetta");
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.min_width, 800);
    EXPECT_EQ(main.min_height, 500);
    // Main starts hidden while splash starts visible, so splash is the window shown at startup.
    EXPECT_FALSE(main.visible);
    EXPECT_FALSE(main.decorations);
    EXPECT_FALSE(main.center);
    EXPECT_TRUE(main.resizable);
    EXPECT_FALSE(main.always_on_top);
    EXPECT_FALSE(main.drag_drop_enabled);

    auto const& splash = config.windows[1];
    EXPECT_EQ(splash.label, "splash");
    EXPECT_EQ(splash.url, "splash.html");
    EXPECT_EQ(splash.width, 420);
    EXPECT_EQ(splash.height, 260);
    // The minimum size is optional, and splash leaves it unset instead of using zero.
    EXPECT_FALSE(splash.min_width.has_value());
    EXPECT_TRUE(splash.visible);
    EXPECT_TRUE(splash.center);
    EXPECT_FALSE(splash.resizable);
    EXPECT_TRUE(splash.always_on_top);
    EXPECT_FALSE(splash.decorations);
    EXPECT_TRUE(splash.minimizable);
    EXPECT_TRUE(splash.closable);
}

TEST(AppConfig, UpdaterSettings) {
    auto config = config::build_app_config();
    ASSERT_EQ(config.updater.endpoints.size(), 1u);
    auto const& endpoint = config.updater.endpoints[0];
    EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
    // "/latest.json" is 12 characters long, hence the offset from the end.
    EXPECT_EQ(endpoint.substr(endpoint.size() - 12), "/latest.json");
    // A brace would mean a placeholder in the address; the endpoint has to be a complete, fixed
    // one.
    EXPECT_EQ(endpoint.find('{'), std::string::npos);

    // 152 base64 characters of a two-line minisign public key file.
    auto const& pubkey = config.updater.pubkey;
    ASSERT_EQ(pubkey.size(), 152u);
    // Four base64 characters give at most three bytes, so 152 characters need at most 152 / 4 * 3
    // = 114. The real length arrives in len and the text is trimmed to it.
    std::string text(114, '\0');
    size_t len = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), pubkey.c_str(),
                                pubkey.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    text.resize(len);
    auto first_break = text.find('\n');
    ASSERT_NE(first_break, std::string::npos);
    // Takes what lies between the first line break and the final one. Subtracting 2 drops both
    // breaks from the count.
    std::string key_line = text.substr(first_break + 1, text.size() - first_break - 2);
    EXPECT_EQ(key_line.size(), 56u);
    EXPECT_EQ(text.back(), '\n');
    // 56 characters without padding decode to 56 / 4 * 3 = 42 bytes, which in minisign is a 2-byte
    // algorithm tag, an 8-byte key id and a 32-byte Ed25519 key.
    unsigned char key[42];
    size_t key_len = 0;
    ASSERT_EQ(sodium_base642bin(key, sizeof key, key_line.c_str(), key_line.size(), nullptr, &key_len, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    EXPECT_EQ(key_len, 42u);
    EXPECT_EQ(key[0], 'E');
    EXPECT_EQ(key[1], 'd');

    auto settings = config::plugin_settings(config);
    EXPECT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings["updater"]["pubkey"], pubkey);
}

TEST(AppConfig, IconIs32By32Rgba) {
    auto config = config::build_app_config();
    // 32 * 32 pixels with 4 bytes each make 4096.
    EXPECT_EQ(config.icon_rgba.size(), 4096u);
    EXPECT_EQ(config.bundle_icons.size(), 5u);
}

TEST(AppConfig, SemverParsing) {
    struct Case {
        char const* text;
        bool ok;
    };
    // Exactly three numeric parts are accepted. A "v" prefix, a leading zero as in "04", a fourth
    // part and empty text are all refused.
    Case const cases[] = {{"4.12.0", true}, {"0.0.1", true}, {"4.12", false}, {"4.12.0.1", false},
                          {"v4.12.0", false}, {"04.1.0", false}, {"4.x.0", false}, {"", false}};
    for (auto const& c : cases) EXPECT_EQ(config::parse_semver(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
}  // namespace lumetta
