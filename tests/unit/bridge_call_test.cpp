/*
 * Tests the decoding of messages that a page sends to the host. A message has a token, an origin
 * and a frame kind on lines of their own, followed by a JSON body with the command and its
 * arguments. The caller keeps one token string per document; the first accepted message fills it
 * and later ones must match it. The remaining tests cover refused senders, excessive nesting and
 * unusual JSON strings.
 */
#include "shell/bridge_call.h"

#include <gtest/gtest.h>

namespace lumetta::shell {
namespace {

constexpr char kOrigin[] = "lumetta://localhost";
std::string const kToken(48, 'a');

// The defaults describe a message that is accepted, so each test overrides only the part it wants
// to be wrong.
std::string message(std::string const& body, std::string const& token = kToken, std::string const& origin = kOrigin,
                    std::string const& frame = "top") {
    return token + "\n" + origin + "\n" + frame + "\n" + body;
}

TEST(BridgeCall, TheFirstTokenOfADocumentIsItsOnlyOne) {
    // Empty means that no token is bound yet. The decoder writes to this string, so it must
    // outlive the single calls.
    std::string document_token;
    auto first = decode_bridge_message(message(R"({"cmd":"a","args":{"k":1}})"), kOrigin, document_token);
    ASSERT_FALSE(first.is_error()) << first.error();
    EXPECT_EQ(first.value().name, "a");
    EXPECT_EQ(first.value().args, (Json{{"k", 1}}));
    EXPECT_EQ(document_token, kToken);
    EXPECT_FALSE(decode_bridge_message(message(R"({"cmd":"b"})"), kOrigin, document_token).is_error());
    auto other = decode_bridge_message(message(R"({"cmd":"b"})", std::string(48, 'b')), kOrigin, document_token);
    ASSERT_TRUE(other.is_error());
    EXPECT_EQ(other.error(), kRefused);
    // A refused message must not replace the bound token, or the document's own calls would fail
    // from then on.
    EXPECT_EQ(document_token, kToken);
}

TEST(BridgeCall, OnlyTheTopFrameOfOurOriginIsAnswered) {
    struct Case {
        std::string text;
    };
    Case const cases[] = {
        {message(R"({"cmd":"a"})", kToken, "http://127.0.0.1:8000")},
        {message(R"({"cmd":"a"})", kToken, "null")},
        {message(R"({"cmd":"a"})", kToken, kOrigin, "frame")},
        {message(R"({"cmd":"a"})", "short")},
        {kToken + "\n" + kOrigin + "\n"},
        {R"({"token":"x","cmd":"a"})"},
        {message("not json")},
        {message(R"(["cmd","a"])")},
        {message(R"({"cmd":5})")},
    };
    for (auto const& c : cases) {
        // A fresh token string for each case means that no refusal can come from a token bound by
        // an earlier one.
        std::string document_token;
        auto call = decode_bridge_message(c.text, kOrigin, document_token);
        ASSERT_TRUE(call.is_error()) << c.text;
        EXPECT_EQ(call.error(), kRefused) << c.text;
    }
}

TEST(BridgeCall, DeepArgumentsAreRefusedBeforeParsing) {
    std::string document_token;
    // Two million brackets could exhaust the stack of a recursive parser, so the depth has to be
    // measured on the raw text.
    std::string const deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    auto call = decode_bridge_message(message(R"({"cmd":"a","args":{"x":)" + deep + "}}"), kOrigin, document_token);
    ASSERT_TRUE(call.is_error());
    EXPECT_EQ(call.error(), "the host refused this call: its arguments nest deeper than 128 levels");
    // 120 arrays inside the args object and the body object make 122 levels, still under the limit
    // of 128.
    std::string const fine = std::string(120, '[') + std::string(120, ']');
    EXPECT_FALSE(decode_bridge_message(message(R"({"cmd":"a","args":{"x":)" + fine + "}}"), kOrigin, document_token)
                     .is_error());
}

TEST(BridgeCall, LoneSurrogatesAreReplacedAndRepeatedKeysRefused) {
    std::string document_token;
    auto call = decode_bridge_message(message(R"({"cmd":"a","args":{"text":"hi \ud83d","k\udc00":1}})"), kOrigin,
                                      document_token);
    ASSERT_FALSE(call.is_error()) << call.error();
    EXPECT_EQ(call.value().args, (Json{{"text", "hi \uFFFD"}, {"k\uFFFD", 1}}));
    // A lone surrogate does not hide a repeated key.
    auto repeated = decode_bridge_message(message(R"({"cmd":"a","args":{"events":[{"ev":"\ud800","ev":"y"}]}})"),
                                          kOrigin, document_token);
    ASSERT_TRUE(repeated.is_error());
    // The message names the top-level argument `events`, although the repeated key sits deeper,
    // inside an array element.
    EXPECT_EQ(repeated.error(), "invalid args `events` for command `a`: the key `ev` is given twice");
}

}  // namespace
}  // namespace lumetta::shell
