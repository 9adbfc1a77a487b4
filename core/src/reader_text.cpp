// SPDX-License-Identifier: MIT
#include "reader_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "quillwright/error.h"

namespace quillwright::reading {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// Every character the code page cannot hold stands in the working text as this byte, which
// the code page leaves undefined; the character itself stays in the file's bytes.
constexpr char kStandIn = '\x81';

// True for a character the working text cannot hold as a code page byte: below 0x80 and 0xA0 to
// 0xFF map to themselves, anything above 0x2122 is set aside without a lookup, and a character
// that would map to kStandIn is set aside too, so that byte always means a set-aside character.
bool setAside(char32_t codePoint)
{
    // Most characters are settled without a look at the code page's table.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return false;
    if (codePoint > 0x2122)
        return true;
    const int byte = cp1252Byte(codePoint);
    return byte < 0 || byte == static_cast<unsigned char>(kStandIn);
}

// Every byte of the code page as the character it stands for.
const std::array<char32_t, 256>& cp1252Chars()
{
    // Built once on first use, as a function-local static, by running each byte through fromCp1252
    // and decoding the result.
    static const std::array<char32_t, 256> chars = [] {
        std::array<char32_t, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            const std::string utf8 = fromCp1252(std::string(1, static_cast<char>(b)));
            table[b] = decodeUtf8(utf8, 0).codePoint;
        }
        return table;
    }();
    return chars;
}

// E.g. U+00E9 is below 0x800, so it needs 2 bytes.
std::size_t utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Every byte of the code page as UTF-8, looked up rather than worked out.
struct Utf8Of {
    // The full size of the byte's UTF-8; `bytes` has room for three.
    std::uint8_t length = 0;
    std::array<char, 3> bytes{};
};

const std::array<Utf8Of, 256>& cp1252Utf8()
{
    static const std::array<Utf8Of, 256> table = [] {
        std::array<Utf8Of, 256> utf8{};
        for (std::size_t b = 0; b < utf8.size(); ++b) {
            std::string encoded;
            appendUtf8(encoded, cp1252Chars()[b]);
            utf8[b].length = static_cast<std::uint8_t>(encoded.size());
            for (std::size_t i = 0; i < encoded.size() && i < 3; ++i)
                utf8[b].bytes[i] = encoded[i];
        }
        return utf8;
    }();
    return table;
}

}  // namespace

// A block at a time, without a branch inside it, which the compiler turns into vector
// instructions: a whole file is checked in the time it takes to read it.
bool isAscii(std::string_view bytes)
{
    // Each block ORs its 64 bytes together; a set top bit in the result means some byte is 0x80 or
    // above.
    constexpr std::size_t kBlock = 64;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t pos = 0;
    for (; pos + kBlock <= size; pos += kBlock) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            any |= data[pos + i];
        if (any & 0x80)
            return false;
    }
    // The bytes left after the last whole block are checked the same way.
    unsigned char any = 0;
    for (; pos < size; ++pos)
        any |= data[pos];
    return (any & 0x80) == 0;
}

std::string_view trimEnd(std::string_view s)
{
    // Only spaces are trimmed, not tabs or line endings.
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Picks the encoding from the byte-order mark, or with none tries UTF-8 and falls back to the code
// page; UTF-8 and UTF-16 text is then turned into one byte per character in m_owned, with kStandIn
// for characters the code page lacks, while m_source keeps the file's bytes to get those
// characters back.
WorkingText::WorkingText(std::string_view bytes)
{
    bool claimed = true;
    std::string_view name = "UTF-8";
    if (bytes.starts_with(kUtf8Bom)) {
        m_encoding = Encoding::Utf8;
        bytes.remove_prefix(kUtf8Bom.size());
    } else if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
        m_encoding = bytes.starts_with(kUtf16LeBom) ? Encoding::Utf16Le : Encoding::Utf16Be;
        name = "UTF-16";
        // Both UTF-16 marks are two bytes, so the little-endian size serves for either.
        bytes.remove_prefix(kUtf16LeBom.size());
    } else {
        m_encoding = Encoding::Utf8;
        claimed = false;
    }
    m_source = bytes;
    // m_units shows the file's bytes until decode points it at the owned copy; for code page text
    // the bytes are the working text as they stand.
    m_units = bytes;
    // Pure ASCII reads the same either way, and needs neither a check nor a copy.
    if (!claimed && isAscii(bytes)) {
        m_encoding = Encoding::Cp1252;
        return;
    }
    std::size_t characters = 0;
    // This pass only checks and counts characters, so decode can reserve m_owned once: one byte
    // per character.
    for (std::size_t pos = 0; pos < bytes.size(); ++characters) {
        const DecodedChar c = charAt(pos);
        if (c.length == 0) {
            // Without a mark, bytes that are not UTF-8 are read as the code page instead of
            // failing, e.g. a lone 0xE9.
            if (!claimed) {
                m_encoding = Encoding::Cp1252;
                return;
            }
            // With a mark, bytes that do not decode are an error naming the line they are on; the
            // path is left empty.
            throw Failure(Error{Step::Read,
                                {},
                                Errc::NotInLayout,
                                lineAt(pos),
                                "expected " + std::string(name) + " text after the " +
                                    std::string(name) +
                                    " byte-order mark, found bytes that are not"});
        }
        pos += c.length;
    }
    decode(characters);
}

DecodedChar WorkingText::charAt(std::size_t pos) const
{
    if (m_encoding == Encoding::Utf8) {
        if (static_cast<unsigned char>(m_source[pos]) < 0x80)
            return {static_cast<unsigned char>(m_source[pos]), 1};
        // A length of 0 marks bytes that do not decode, which the constructor checks for.
        return decodeUtf8(m_source, pos);
    }
    return decodeUtf16(m_source, pos, m_encoding == Encoding::Utf16Be);
}

// Decodes without checking, so it is only used on text the constructor already walked with charAt,
// where each sequence and surrogate pair is complete.
DecodedChar WorkingText::checkedCharAt(std::size_t pos) const
{
    const auto byte = [this](std::size_t at) -> char32_t {
        return static_cast<unsigned char>(m_source[at]);
    };
    if (m_encoding == Encoding::Utf8) {
        const char32_t lead = byte(pos);
        if (lead < 0x80)
            return {lead, 1};
        // E.g. C3 A9: (0x03 << 6) | 0x29 = 0xE9.
        if (lead < 0xE0)
            return {((lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F), 2};
        if (lead < 0xF0)
            return {((lead & 0x0F) << 12) | ((byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F),
                    3};
        return {((lead & 0x07) << 18) | ((byte(pos + 1) & 0x3F) << 12) |
                    ((byte(pos + 2) & 0x3F) << 6) | (byte(pos + 3) & 0x3F),
                4};
    }
    const bool big = m_encoding == Encoding::Utf16Be;
    const auto unit = [&](std::size_t at) {
        return big ? (byte(at) << 8) | byte(at + 1) : byte(at) | (byte(at + 1) << 8);
    };
    const char32_t first = unit(pos);
    if (first < 0xD800 || first > 0xDBFF)
        return {first, 2};
    // A high surrogate joins the next unit: e.g. D83D then DE00 give 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    return {0x10000 + ((first - 0xD800) << 10) + (unit(pos + 2) - 0xDC00), 4};
}

// The line that holds the character at `end`, counted as Lines counts them: at CR LF where the
// file has one, else at LF, else at CR. Bytes that do not decode are stepped over.
std::size_t WorkingText::lineAt(std::size_t end) const
{
    const auto eachCharacter = [this](auto&& visit) {
        // Bytes that do not decode are skipped one at a time in UTF-8 and a unit at a time in
        // UTF-16, and clear `previous`, so a CR and LF on either side of them are not a pair.
        const std::size_t step = m_encoding == Encoding::Utf8 ? 1 : 2;
        char32_t previous = 0;
        for (std::size_t pos = 0; pos < m_source.size();) {
            const DecodedChar c = charAt(pos);
            if (c.length == 0) {
                pos += step;
                previous = 0;
                continue;
            }
            if (!visit(pos, previous, c.codePoint))
                return;
            previous = c.codePoint;
            pos += c.length;
        }
    };
    bool crLf = false;
    bool lf = false;
    // The first pass learns whether the text has any CR LF, stopping at the first, and else
    // whether it has any LF.
    eachCharacter([&](std::size_t, char32_t previous, char32_t c) {
        crLf = crLf || (previous == '\r' && c == '\n');
        lf = lf || c == '\n';
        return !crLf;
    });
    std::size_t line = 1;
    eachCharacter([&](std::size_t pos, char32_t previous, char32_t c) {
        if (pos >= end)
            return false;
        // E.g. text with one CR LF counts only CR LF pairs, so a lone LF elsewhere adds no line;
        // text with no LF counts each CR.
        if (crLf ? previous == '\r' && c == '\n' : c == (lf ? '\n' : '\r'))
            ++line;
        return true;
    });
    return line;
}

// Fills m_owned with one byte per character, kStandIn for set-aside ones, and points m_units at
// it; `units` is the character count from the constructor.
void WorkingText::decode(std::size_t units)
{
    m_owned.reserve(units);
    for (std::size_t pos = 0; pos < m_source.size();) {
        const DecodedChar c = checkedCharAt(pos);
        pos += c.length;
        m_owned.push_back(setAside(c.codePoint) ? kStandIn
                                                : static_cast<char>(cp1252Byte(c.codePoint)));
    }
    m_units = m_owned;
}

// The next character from `at` on that stands in the working text as kStandIn.
char32_t WorkingText::nextSetAside(std::size_t& at) const
{
    // Moves `at` past the next set-aside character, so repeated calls walk them in order; `at`
    // must start on a character boundary.
    while (at < m_source.size()) {
        const DecodedChar c = checkedCharAt(at);
        at += c.length;
        if (setAside(c.codePoint))
            return c.codePoint;
    }
    return U'\uFFFD';  // not reached: every stand-in has its character
}

std::size_t WorkingText::utf8Size(std::string_view units) const
{
    return utf8SizeFrom(units, m_sourceAt);
}

// `lookAt` is a copy, so sizing leaves the caller's position alone and the conversion that follows
// walks the same characters again.
std::size_t WorkingText::utf8SizeFrom(std::string_view units, std::size_t lookAt) const
{
    if (isAscii(units))
        return units.size();
    const bool setAsideChars = m_encoding != Encoding::Cp1252;
    const std::array<Utf8Of, 256>& utf8 = cp1252Utf8();
    std::size_t size = 0;
    for (char unit : units) {
        // In code page text kStandIn is an ordinary byte; in decoded text it takes the UTF-8
        // length of the character it stands for.
        size += setAsideChars && unit == kStandIn ? utf8Length(nextSetAside(lookAt))
                                                  : utf8[static_cast<unsigned char>(unit)].length;
    }
    return size;
}

// Writes the UTF-8 of `units` to `out`, which may be where `units` ends: each character's
// bytes are written once it is read, and never reach a character not yet read.
void WorkingText::convertInto(std::string_view units, char* out, std::size_t& sourceAt) const
{
    const bool setAsideChars = m_encoding != Encoding::Cp1252;
    const std::array<Utf8Of, 256>& utf8 = cp1252Utf8();
    for (char unit : units) {
        if (static_cast<unsigned char>(unit) < 0x80) {
            *out++ = unit;
            continue;
        }
        if (!setAsideChars || unit != kStandIn) {
            const Utf8Of& encoded = utf8[static_cast<unsigned char>(unit)];
            for (std::size_t i = 0; i < encoded.length; ++i)
                *out++ = encoded.bytes[i];
            continue;
        }
        // The file's UTF-8 bytes are copied: after nextSetAside, sourceAt is just past the
        // character, and the loop steps back over continuation bytes to its lead byte, never
        // before where the search began.
        if (m_encoding == Encoding::Utf8 && unit == kStandIn) {
            // The file's own bytes are the character's UTF-8.
            const std::size_t end = sourceAt;
            nextSetAside(sourceAt);
            std::size_t start = sourceAt;
            while (start > end && (static_cast<unsigned char>(m_source[start - 1]) & 0xC0) == 0x80)
                --start;
            start = start > end ? start - 1 : start;
            std::memcpy(out, m_source.data() + start, sourceAt - start);
            out += sourceAt - start;
            continue;
        }
        // From UTF-16 the character is encoded here; setAside never holds ASCII, so only lengths 2
        // to 4 occur.
        const char32_t c = nextSetAside(sourceAt);
        std::array<char, 4> bytes{};
        const std::size_t length = utf8Length(c);
        if (length == 2) {
            bytes = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (length == 3) {
            bytes = {static_cast<char>(0xE0 | (c >> 12)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            bytes = {
                static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        for (std::size_t i = 0; i < length; ++i)
            *out++ = bytes[i];
    }
}

// Sized first, so that a long value is made in one allocation of exactly its size.
std::string WorkingText::convert(std::string_view part, std::size_t& sourceAt) const
{
    // ASCII parts are copied unchanged and leave sourceAt where it was.
    if (isAscii(part))
        return std::string(part);
    // utf8SizeFrom works on a copy of sourceAt; convertInto then advances the caller's.
    std::string out(utf8SizeFrom(part, sourceAt), '\0');
    convertInto(part, out.data(), sourceAt);
    return out;
}

// Parts converted through m_sourceAt must come in the order they appear in the text, since each
// moves past the set-aside characters it used.
std::string WorkingText::toUtf8(std::string_view units) { return convert(units, m_sourceAt); }

std::string WorkingText::toUtf8(std::string&& units)
{
    if (isAscii(units))
        return std::move(units);
    const std::size_t size = utf8Size(units);
    return toUtf8(std::move(units), size);
}

std::string WorkingText::toUtf8(std::string&& units, std::size_t size)
{
    if (size == units.size() && isAscii(units))
        return std::move(units);
    // Without room for the UTF-8 in the string's own buffer, a new string is made.
    if (units.capacity() < size)
        return convert(units, m_sourceAt);
    // The units move to the end of the room, and their UTF-8 is written from the start.
    const std::size_t count = units.size();
    // E.g. 3 units that become 5 bytes: resized to 5, the units move to bytes 2 to 4, then the
    // UTF-8 is written from byte 0; each character gives at least one byte, so writes never
    // overtake the next unit to read.
    units.resize(size);
    std::memmove(units.data() + size - count, units.data(), count);
    convertInto(std::string_view(units.data() + size - count, count), units.data(), m_sourceAt);
    return std::move(units);
}

// Leaves m_sourceAt alone: finds its own start by counting the kStandIn bytes in m_units before
// `part` and stepping past that many set-aside characters, so `part` must lie within m_units.
std::string WorkingText::quote(std::string_view part) const
{
    std::size_t sourceAt = 0;
    if (m_encoding != Encoding::Cp1252) {
        const auto before = std::count(m_units.data(), part.data(), kStandIn);
        for (auto i = before; i > 0; --i)
            nextSetAside(sourceAt);
    }
    return convert(part, sourceAt);
}

namespace {

// One ending for the whole text: CR LF if it occurs anywhere, else LF, else CR, also for text with
// no line end at all.
std::string_view lineEndOf(std::string_view text)
{
    if (text.find("\r\n") != std::string_view::npos)
        return "\r\n";
    if (text.find('\n') != std::string_view::npos)
        return "\n";
    return "\r";
}

}  // namespace

Lines::Lines(std::string_view text) : m_text(text), m_end(lineEndOf(text)), m_split(text, m_end) {}

LineSplitter Lines::after(std::string_view line) const
{
    const auto end = static_cast<std::size_t>(line.data() + line.size() - m_text.data());
    // Starts just past the line's ending, capped at one past the text's size, e.g. for a last line
    // with no ending.
    return LineSplitter(m_text, m_end, std::min(end + m_end.size(), m_text.size() + 1));
}

// Drops the lines held and numbers from `index` on, taking lines from the given splitter.
void Lines::resume(std::size_t index, const LineSplitter& lines)
{
    m_lines.clear();
    m_first = index;
    m_split = lines;
}

bool Lines::has(std::size_t index)
{
    // Splits lines only as far as `index`; false when the text ends first.
    while (m_first + m_lines.size() <= index) {
        const std::optional<std::string_view> line = m_split.next();
        if (!line)
            return false;
        m_lines.push_back(*line);
    }
    return true;
}

bool Lines::isCutShort(std::size_t index)
{
    // True when `index` is the last line and the splitter reports it cut short.
    return has(index) && !has(index + 1) && m_split.cutShort();
}

void Lines::forget(std::size_t index)
{
    // Drops held lines before `index` from the front; dropped lines cannot be asked for again.
    while (m_first < index && !m_lines.empty()) {
        m_lines.pop_front();
        ++m_first;
    }
}

std::optional<NumberedLine> Lines::firstNotBlank(std::size_t index)
{
    // Splitting up to the line before `index` leaves the splitter at line `index` once forget
    // drops the rest.
    if (index > 0)
        has(index - 1);
    forget(index);
    for (; index < m_first + m_lines.size(); ++index) {
        // A line of spaces only counts as blank.
        if (!trimEnd((*this)[index]).empty())
            return NumberedLine{index, (*this)[index]};
    }
    for (std::optional<std::string_view> line = m_split.next(); line;
         line = m_split.next(), ++index) {
        if (!trimEnd(*line).empty())
            return NumberedLine{index, *line};
    }
    return std::nullopt;
}

}  // namespace quillwright::reading
