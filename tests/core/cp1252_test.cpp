// SPDX-License-Identifier: MIT
#include "quillwright/cp1252.h"

#include <gtest/gtest.h>

namespace quillwright {
namespace {

// One row of the encoding table: the UTF-8 input, the exact bytes toCp1252 must give, and how many
// characters it had to write as '?'; name is streamed after each failed expectation so the failing
// row is named.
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

// All 256 byte values through fromCp1252 and back must return unchanged with nothing replaced, so
// decoding never loses a byte.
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

TEST(Cp1252, decodesOneCharacterOfUtf8OrUtf16)
{
    // decodeUtf8 reads the one character at the given offset and reports its code point and length
    // in bytes.
    EXPECT_EQ(decodeUtf8("a\xE2\x80\x94", 1).codePoint, U'\u2014');
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80", 0).length, 4u);
    // Length 0 marks a malformed character: an overlong form, a UTF-16 surrogate written in UTF-8,
    // a sequence cut short, and a lone continuation byte.
    for (const char* malformed : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x80", "\x80"})
        EXPECT_EQ(decodeUtf8(malformed, 0).length, 0u) << malformed;

    // UTF-16LE units: U+00A9 at offset 0, then a surrogate pair at offset 2 that decodes as one
    // code point of length 4; the bool argument picks big-endian, as the two-byte case reading
    // U+2014 shows.
    const std::string le("\xA9\x00\x3D\xD8\x00\xDE", 6);
    EXPECT_EQ(decodeUtf16(le, 0, false).codePoint, U'\u00A9');
    EXPECT_EQ(decodeUtf16(le, 2, false).codePoint, U'\U0001F600');
    EXPECT_EQ(decodeUtf16(le, 2, false).length, 4u);
    EXPECT_EQ(decodeUtf16(std::string("\x20\x14", 2), 0, true).codePoint, U'\u2014');
    // Length 0 again marks failure: a low surrogate with no high one before it, a high surrogate
    // followed by a plain unit, and a single leftover byte.
    EXPECT_EQ(decodeUtf16(le, 4, false).length, 0u) << "a low surrogate alone";
    EXPECT_EQ(decodeUtf16(std::string("\x3D\xD8\x41\x00", 4), 0, false).length, 0u);
    EXPECT_EQ(decodeUtf16(std::string("\x41", 1), 0, false).length, 0u) << "half a unit";

    std::string out;
    appendUtf8(out, U'\U0001F600');
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    // cp1252Byte returns the byte as an int, or -1 for a code point the code page cannot hold.
    EXPECT_EQ(cp1252Byte(U'\u2014'), 0x97);
    EXPECT_EQ(cp1252Byte(U'\u6797'), -1);
}

}  // namespace
}  // namespace quillwright
