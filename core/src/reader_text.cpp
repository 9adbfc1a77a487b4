// SPDX-License-Identifier: MIT
#include "reader_text.h"

#include <algorithm>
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

bool setAside(char32_t codePoint)
{
    const int byte = cp1252Byte(codePoint);
    return byte < 0 || byte == static_cast<unsigned char>(kStandIn);
}

// Eight bytes at a time: a file of 64 MiB is checked in the time it takes to read it.
bool isAscii(std::string_view bytes)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t pos = 0;
    for (; pos + 8 <= bytes.size(); pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + pos, 8);
        if (word & kHighBits)
            return false;
    }
    for (; pos < bytes.size(); ++pos) {
        if (static_cast<unsigned char>(bytes[pos]) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

std::string_view trimEnd(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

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
        bytes.remove_prefix(kUtf16LeBom.size());
    } else {
        m_encoding = Encoding::Utf8;
        claimed = false;
    }
    m_source = bytes;
    m_units = bytes;
    // Pure ASCII reads the same either way, and needs neither a check nor a copy.
    if (!claimed && isAscii(bytes)) {
        m_encoding = Encoding::Cp1252;
        return;
    }
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++characters) {
        const DecodedChar c = charAt(pos);
        if (c.length == 0) {
            if (!claimed) {
                m_encoding = Encoding::Cp1252;
                return;
            }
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
        return decodeUtf8(m_source, pos);
    }
    return decodeUtf16(m_source, pos, m_encoding == Encoding::Utf16Be);
}

// The line that holds the character at `end`, counted as Lines counts them: at CR LF where the
// file has one, else at LF, else at CR. Bytes that do not decode are stepped over.
std::size_t WorkingText::lineAt(std::size_t end) const
{
    const auto eachCharacter = [this](auto&& visit) {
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
    eachCharacter([&](std::size_t, char32_t previous, char32_t c) {
        crLf = crLf || (previous == '\r' && c == '\n');
        lf = lf || c == '\n';
        return !crLf;
    });
    std::size_t line = 1;
    eachCharacter([&](std::size_t pos, char32_t previous, char32_t c) {
        if (pos >= end)
            return false;
        if (crLf ? previous == '\r' && c == '\n' : c == (lf ? '\n' : '\r'))
            ++line;
        return true;
    });
    return line;
}

void WorkingText::decode(std::size_t units)
{
    m_owned.reserve(units);
    for (std::size_t pos = 0; pos < m_source.size();) {
        const DecodedChar c = charAt(pos);
        pos += c.length;
        m_owned.push_back(setAside(c.codePoint) ? kStandIn
                                                : static_cast<char>(cp1252Byte(c.codePoint)));
    }
    m_units = m_owned;
}

// The next character from `at` on that stands in the working text as kStandIn.
char32_t WorkingText::nextSetAside(std::size_t& at) const
{
    while (at < m_source.size()) {
        const DecodedChar c = charAt(at);
        at += c.length;
        if (setAside(c.codePoint))
            return c.codePoint;
    }
    return U'\uFFFD';  // not reached: every stand-in has its character
}

std::string WorkingText::convert(std::string_view part, std::size_t& sourceAt) const
{
    if (m_encoding == Encoding::Cp1252)
        return fromCp1252(part);
    std::string out;
    out.reserve(part.size());
    for (std::size_t start = 0; start <= part.size();) {
        const std::size_t standIn = std::min(part.find(kStandIn, start), part.size());
        out += fromCp1252(part.substr(start, standIn - start));
        if (standIn < part.size())
            appendUtf8(out, nextSetAside(sourceAt));
        start = standIn + 1;
    }
    return out;
}

std::string WorkingText::toUtf8(std::string_view units) { return convert(units, m_sourceAt); }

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

Lines::Lines(std::string_view text) : m_text(text)
{
    if (text.find("\r\n") != std::string_view::npos)
        m_end = "\r\n";
    else if (text.find('\n') != std::string_view::npos)
        m_end = "\n";
    else
        m_end = "\r";
}

std::optional<std::string_view> Lines::next()
{
    if (m_next >= m_text.size())
        return std::nullopt;
    const std::size_t end = m_text.find(m_end, m_next);
    if (end != std::string_view::npos) {
        const std::string_view line = m_text.substr(m_next, end - m_next);
        m_next = end + m_end.size();
        return line;
    }
    std::string_view line = m_text.substr(m_next);
    m_next = m_text.size();
    // Cut between the CR and the LF of the last line end: the line itself is whole.
    m_endedByLineEnd = m_end.size() == 2 && line.ends_with('\r');
    if (m_endedByLineEnd)
        line.remove_suffix(1);
    return line;
}

bool Lines::has(std::size_t index)
{
    while (m_lines.size() <= index) {
        const std::optional<std::string_view> line = next();
        if (!line)
            return false;
        m_lines.push_back(*line);
    }
    return true;
}

bool Lines::isCutShort(std::size_t index)
{
    return has(index) && !has(index + 1) && !m_endedByLineEnd;
}

std::optional<NumberedLine> Lines::firstNotBlank(std::size_t index)
{
    if (index > 0)
        has(index - 1);
    for (; index < m_lines.size(); ++index) {
        if (!trimEnd(m_lines[index]).empty())
            return NumberedLine{index, m_lines[index]};
    }
    for (std::optional<std::string_view> line = next(); line; line = next(), ++index) {
        if (!trimEnd(*line).empty())
            return NumberedLine{index, *line};
    }
    return std::nullopt;
}

}  // namespace quillwright::reading
