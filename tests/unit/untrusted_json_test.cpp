#include "lib/untrusted_json.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

std::string nested(int depth, char const* inner = "0") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(UntrustedJson, NestingIsBoundedBeforeParsing) {
    EXPECT_FALSE(parse_untrusted_json(nested(kMaxJsonDepth)).is_error());
    auto deep = parse_untrusted_json(nested(kMaxJsonDepth + 1));
    ASSERT_TRUE(deep.is_error());
    EXPECT_EQ(deep.error(), "the value nests deeper than 128 levels");
    // A million levels are refused at once, without recursion.
    EXPECT_TRUE(parse_untrusted_json(std::string(1'000'000, '[')).is_error());
    EXPECT_TRUE(json_nests_deeper(std::string(200, '{')));
    // Brackets inside strings do not count, escaped quotes do not end a string.
    EXPECT_FALSE(json_nests_deeper("[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]"));
    EXPECT_EQ(parse_untrusted_json("[1, 2").error(), "the text is not JSON");
}

TEST(UntrustedJson, LoneSurrogatesBecomeReplacementCharacters) {
    struct Case {
        char const* text;
        std::string value;
    };
    Case const cases[] = {
        {R"("\ud83d\ude00")", "\U0001F600"},           // a whole pair stays
        {R"("a\ud83d")", "a\uFFFD"},                   // half an emoji at the end
        {R"("\ud83db")", "\uFFFDb"},                   // a high half before a letter
        {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},         // halves in the wrong order
        {R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
        {R"("\\ud83d")", "\\ud83d"},                   // an escaped backslash, not an escape
        {R"("\u00e9\n")", "\u00e9\n"},
    };
    for (auto const& c : cases) {
        auto parsed = parse_untrusted_json(c.text);
        ASSERT_FALSE(parsed.is_error()) << c.text;
        EXPECT_EQ(parsed.value(), Json(c.value)) << c.text;
    }
    auto object = parse_untrusted_json(R"({"cmd":"x","args":{"k\udc00":"\ud800"}})");
    ASSERT_FALSE(object.is_error());
    EXPECT_EQ(object.value()["args"], (Json{{"k\uFFFD", "\uFFFD"}}));
}

TEST(UntrustedJson, QuotesAreShortAndWholeCharacters) {
    EXPECT_EQ(short_quote("short"), "short");
    EXPECT_EQ(short_quote(std::string(10'000'000, 'x')), std::string(64, 'x') + "…");
    // An "é" across the limit is left out whole.
    EXPECT_EQ(short_quote(std::string(63, 'x') + "\u00e9\u00e9"), std::string(63, 'x') + "…");
}

}  // namespace
}  // namespace lumetta
