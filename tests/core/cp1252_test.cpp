// SPDX-License-Identifier: MIT
#include "quillwright/cp1252.h"

#include <gtest/gtest.h>

namespace quillwright {
namespace {

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string bytes;
    std::size_t replaced;
};

TEST(Cp1252, encodesEachCharacterAsOneByte)
{
    const EncodeCase cases[] = {
        {"ascii", "Plain text", "Plain text", 0},
        {"latin-1 range", "\u00A9 \u00E9\u00FF", "\xA9 \xE9\xFF", 0},
        {"0x80 to 0x9F", "\u20AC\u201C\u201D\u2013\u2014\u2122\u0178",
         "\x80\x93\x94\x96\x97\x99\x9F", 0},
        {"outside the code page", "a\u6797b\U0001F600", "a?b?", 2},
        {"malformed utf-8", "a\xC3(\xFF", "a?(?", 2},
        {"truncated sequence", "ok\xE2\x82", "ok??", 2},
    };
    for (const EncodeCase& c : cases) {
        const Cp1252Text encoded = toCp1252(c.utf8);
        EXPECT_EQ(encoded.bytes, c.bytes) << c.name;
        EXPECT_EQ(encoded.replaced, c.replaced) << c.name;
    }
}

TEST(Cp1252, everyByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const Cp1252Text back = toCp1252(fromCp1252(all));
    EXPECT_EQ(back.bytes, all);
    EXPECT_EQ(back.replaced, 0u);
    EXPECT_EQ(fromCp1252("\x80\xA9"), "\u20AC\u00A9");
}

}  // namespace
}  // namespace quillwright
