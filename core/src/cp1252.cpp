// SPDX-License-Identifier: MIT
#include "quillwright/cp1252.h"

#include <array>
#include <cstdint>

namespace quillwright {

namespace {

// Code points of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves undefined map to the
// C1 control of the same value, as the platform's own conversion does, so every byte
// round-trips.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// ASCII and U+00A0 to U+00FF map to the byte of the same value. Anything else up to the bound is
// found only by searching the 32-entry table, whose index plus 0x80 is the byte. The result is -1
// when the code page has no byte for it.
int cp1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    if (cp > 0x2122)  // the highest code point the code page holds
        return -1;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// The code point's size picks 1 to 4 bytes. Example: U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 |
// 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes the character that starts at byte `pos`. `s[pos]` is read unchecked, so `pos` must be
// below `s.size()`. It returns an empty result (length 0, which toCp1252 takes as failure) in
// these cases: a lead byte that is a continuation byte or 0xF8 to 0xFF, a sequence cut short by
// the end, a bad continuation byte, an overlong form, a surrogate, or a value past U+10FFFF.
DecodedChar decodeUtf8(std::string_view s, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (pos + length > s.size())
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (c & 0x3F);
    }
    // `smallest` refuses overlong forms: C0 80 builds cp = 0, below 0x80, so it is refused rather
    // than read as a NUL.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, length};
}

// Decodes one UTF-16 unit or surrogate pair at `pos` in the given byte order and returns 2 or 4
// bytes used. An odd last byte gives length 0, as do a lone low surrogate and a high surrogate
// without a low one after it.
DecodedChar decodeUtf16(std::string_view bytes, std::size_t pos, bool bigEndian)
{
    const auto unitAt = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (char32_t{first} << 8) | second : (char32_t{second} << 8) | first;
    };
    if (pos + 2 > bytes.size())
        return {};
    const char32_t unit = unitAt(pos);
    if (unit < 0xD800 || unit > 0xDFFF)
        return {unit, 2};
    if (unit > 0xDBFF || pos + 4 > bytes.size())
        return {};
    const char32_t low = unitAt(pos + 2);
    if (low < 0xDC00 || low > 0xDFFF)
        return {};
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
}

// Each character becomes exactly one byte, or '?' counted in `replaced`, so the output is never
// longer than the input; that is why reserving `utf8.size()` is enough.
Cp1252Text toCp1252(std::string_view utf8)
{
    Cp1252Text result;
    result.bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        if (lead < 0x80) {
            result.bytes.push_back(static_cast<char>(lead));
            ++pos;
            continue;
        }
        // A malformed sequence counts as one replaced character per byte.
        const DecodedChar c = decodeUtf8(utf8, pos);
        // On a malformed sequence, stepping one byte lets the next byte be tried as a new lead. A
        // two-byte character cut to its first byte therefore costs one '?', not the text after it.
        pos += c.length ? c.length : 1;
        const int byte = c.length ? cp1252Byte(c.codePoint) : -1;
        if (byte < 0) {
            result.bytes.push_back('?');
            ++result.replaced;
        } else {
            result.bytes.push_back(static_cast<char>(byte));
        }
    }
    return result;
}

// Bytes 0x80 to 0x9F take their code point from the table, and every other byte is the code point
// of the same value. Every byte value yields a character and none fails.
std::string fromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0)
            appendUtf8(out, kHighControls[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

}  // namespace quillwright
