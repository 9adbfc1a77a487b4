// SPDX-License-Identifier: MIT
// Any bytes, read as Windows-1252 and as UTF-8, against a code page table kept here on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "quillwright/cp1252.h"

namespace {

using quillwright::fuzz::check;

// Bytes 0x80 to 0x9F; the five the code page leaves undefined stand for the C1 control of the
// same value. Every other byte is the code point of its value.
constexpr std::array<char32_t, 32> kHigh = {
    U'\u20AC', 0x81,      U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', 0x8D,      U'\u017D', 0x8F,
    0x90,      U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', 0x9D,      U'\u017E', U'\u0178',
};

// Bytes below 0x80 and from 0xA0 up are their own code point; only 0x80 to 0x9F go through kHigh.
char32_t codePointOf(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

// The inverse of codePointOf, built on first use. No two bytes share a code point, so all 256
// entries stay, and a character the code page lacks is simply not found.
const std::map<char32_t, char>& byteOfCodePoint()
{
    static const std::map<char32_t, char> table = [] {
        std::map<char32_t, char> t;
        for (int b = 0; b < 256; ++b)
            t[codePointOf(static_cast<unsigned char>(b))] = static_cast<char>(b);
        return t;
    }();
    return table;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s)
{
    // min is the smallest code point each length may carry, so an overlong form decodes below it
    // and is refused; lead bytes 0x80 to 0xC1 and above 0xF4 are refused outright.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            n = 1, cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            n = 2, cp = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            n = 3, cp = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            n = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input is malformed.
        if (i + n > s.size())
            return std::nullopt;
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            // For E2 82 AC: cp starts at 0x2, becomes 0x82, then 0x20AC, which passes the check
            // against min 0x800.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Three bytes at most are enough: it is only given codePointOf results, all below U+10000.
std::string encodeUtf8(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

void checkBytesRoundTrip(std::string_view bytes)
{
    // Every byte, the five undefined ones included, must come out as its own character and go back
    // to the same byte.
    const std::string utf8 = quillwright::fromCp1252(bytes);
    std::string expected;
    for (char c : bytes)
        expected += encodeUtf8(codePointOf(static_cast<unsigned char>(c)));
    check(utf8 == expected, "fromCp1252 gives the code page's character for each byte");
    const quillwright::Cp1252Text back = quillwright::toCp1252(utf8);
    check(back.bytes == bytes, "fromCp1252 then toCp1252 gives the bytes back");
    check(back.replaced == 0, "a round trip replaces nothing");
}

void checkUtf8(std::string_view text)
{
    const quillwright::Cp1252Text encoded = quillwright::toCp1252(text);
    const auto codePoints = decodeUtf8(text);
    // For malformed input only a counted replacement and no growth are required; the exact bytes
    // are left to the library.
    if (!codePoints) {
        check(encoded.replaced > 0, "malformed UTF-8 is counted as replaced");
        check(encoded.bytes.size() <= text.size(), "malformed UTF-8 never grows");
        return;
    }
    std::string expected;
    std::size_t lacking = 0;
    for (char32_t cp : *codePoints) {
        const auto found = byteOfCodePoint().find(cp);
        // A code point missing from the table, such as U+4E2D, is expected as one '?' and counted
        // once.
        if (found == byteOfCodePoint().end()) {
            expected += '?';
            ++lacking;
        } else {
            expected += found->second;
        }
    }
    check(encoded.bytes == expected, "valid UTF-8 gives one byte per code point, ? if lacking");
    check(encoded.replaced == lacking, "one replacement counted per lacking character");
}

}  // namespace

// Each input is checked both ways: as code page bytes in a round trip, and as UTF-8 text encoded
// to the code page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkBytesRoundTrip(input);
    checkUtf8(input);
    return 0;
}
