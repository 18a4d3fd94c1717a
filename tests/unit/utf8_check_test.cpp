/*
 * Runs byte strings through utf8_error and compares the optional message it returns with the
 * expected text, a null expectation meaning that no error may come back.
 */
#include "lib/utf8_check.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

TEST(Utf8Check, NamesTheBadSequenceAndWhereItStarts) {
    struct Case {
        std::string bytes;
        char const* error;  // nullptr: valid
    };
    // The reported length is the part that could still have begun a character. In "x\xe2\x82z" the
    // bytes e2 82 fit and z breaks them, giving 2 bytes from index 1; in "\xe0\x80\x80" the second
    // byte is already out of range after e0, so just the lead counts. Input that stops
    // mid-character is called incomplete instead.
    Case const cases[] = {
        {"", nullptr},
        {"plain ascii", nullptr},
        {"h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", nullptr},
        {"\xed\x9f\xbf\xf4\x8f\xbf\xbf", nullptr},  // U+D7FF, U+10FFFF
        {"ab\xff", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong lead
        {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"x\xe2\x82z", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"\xf0\x9f\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"ok\xe2\x82", "incomplete utf-8 byte sequence from index 2"},
        {"\xf0", "incomplete utf-8 byte sequence from index 0"},
    };
    for (auto const& c : cases) {
        auto error = utf8_error(c.bytes);
        if (!c.error) {
            EXPECT_FALSE(error.has_value()) << *error;
        } else {
            ASSERT_TRUE(error.has_value()) << c.error;
            EXPECT_EQ(*error, c.error);
        }
    }
}

}  // namespace
}  // namespace lumetta
