// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "quillwright/cp1252.h"

namespace quillwright::reading {

// The file's text as one byte per character, Windows-1252 where the code page holds the
// character (so lengths count characters as the wrapper counts them), whatever encoding the
// file came in: UTF-8 or UTF-16 after their byte-order mark, UTF-8 without one when the bytes
// are well-formed UTF-8 holding a character beyond ASCII, Windows-1252 otherwise.
class WorkingText {
public:
    // Throws Failure, naming the line, for bytes that break the encoding their byte-order mark
    // claims.
    explicit WorkingText(std::string_view bytes);

    std::string_view units() const { return m_units; }

    // Values must be taken out in the order they stand in the file: a character the code page
    // cannot hold is found again in the file's bytes from where the last value ended.
    std::string toUtf8(std::string_view units);
    // The same for a text built from the next part of the working text (with spaces and line
    // ends of its own): plain ASCII is handed back as it is, and where `units` has room for
    // its UTF-8 (see utf8Size), it is made in place.
    std::string toUtf8(std::string&& units);
    // The same, with its UTF-8 size known.
    std::string toUtf8(std::string&& units, std::size_t utf8Size);
    // The size of toUtf8(units), for the next part of the working text.
    std::size_t utf8Size(std::string_view units) const;
    // Any part of units(), as the file has it; slower, for the quote in a refusal.
    std::string quote(std::string_view part) const;

private:
    enum class Encoding { Cp1252, Utf8, Utf16Le, Utf16Be };

    void decode(std::size_t units);
    DecodedChar charAt(std::size_t pos) const;
    // The same for bytes already checked: no more checks.
    DecodedChar checkedCharAt(std::size_t pos) const;
    std::size_t lineAt(std::size_t end) const;
    char32_t nextSetAside(std::size_t& at) const;
    std::string convert(std::string_view part, std::size_t& sourceAt) const;
    void convertInto(std::string_view units, char* out, std::size_t& sourceAt) const;
    std::size_t utf8SizeFrom(std::string_view units, std::size_t lookAt) const;

    Encoding m_encoding = Encoding::Cp1252;
    std::string_view m_source;
    std::string m_owned;
    std::string_view m_units;
    std::size_t m_sourceAt = 0;
};

// The text's lines, found as the parser asks for them and forgotten once it is past them, so
// that a file of millions of short lines costs nothing past the line where it is refused, and
// no list of them. Where the text has CR LF, lines end only there and a lone CR or LF is an
// ordinary character, as the writer leaves it inside a line; otherwise they end at LF, or in a
// file with neither, at CR.
struct NumberedLine {
    std::size_t index = 0;
    std::string_view text;
};

// Cuts lines off the text one after another from a position, as Lines finds them, keeping
// nothing.
class LineSplitter {
public:
    LineSplitter(std::string_view text, std::string_view end, std::size_t at = 0)
        : m_text(text), m_end(end), m_at(at)
    {}

    std::optional<std::string_view> next();
    // The last line stopped without a line end.
    bool cutShort() const { return !m_endedByLineEnd; }

private:
    std::string_view m_text;
    std::string_view m_end;
    std::size_t m_at = 0;
    bool m_endedByLineEnd = true;
};

class Lines {
public:
    explicit Lines(std::string_view text);

    bool has(std::size_t index);
    // A line found and not yet forgotten.
    std::string_view operator[](std::size_t index) const { return m_lines[index - m_first]; }
    // Lines before `index` are not asked for again.
    void forget(std::size_t index);
    std::string_view lineEnd() const { return m_end; }
    // Lines from `line` on, which starts at `index` and was found: a splitter from the line
    // after it.
    LineSplitter after(std::string_view line) const;
    // Goes on from where `lines` stands, at line `index`; every line found is forgotten.
    void resume(std::size_t index, const LineSplitter& lines);
    // The last line stops without a line end: the file may have been cut inside it.
    bool isCutShort(std::size_t index);
    // The first line from `index` on that holds more than spaces; the lines read past are not
    // kept.
    std::optional<NumberedLine> firstNotBlank(std::size_t index);

private:
    std::string_view m_text;
    std::string_view m_end;
    LineSplitter m_split;
    std::size_t m_first = 0;
    std::deque<std::string_view> m_lines;
};

// Inline: a file of short lines calls it for every few bytes.
inline std::optional<std::string_view> LineSplitter::next()
{
    if (m_at >= m_text.size())
        return std::nullopt;
    // The line end's last character: looked for byte by byte in the first bytes, where a file
    // of very short lines finds it at once, then with memchr.
    const char last = m_end.back();
    const char* const begin = m_text.data() + m_at;
    const char* const stop = m_text.data() + m_text.size();
    constexpr std::ptrdiff_t kNear = 16;
    for (const char* p = begin; p < stop;) {
        const char* found = p;
        const char* const near = stop - p > kNear ? p + kNear : stop;
        while (found < near && *found != last)
            ++found;
        if (found == near) {
            found = near == stop ? nullptr
                                 : static_cast<const char*>(std::memchr(
                                       near, last, static_cast<std::size_t>(stop - near)));
        }
        if (!found)
            break;
        if (m_end.size() == 1 || (found > begin && found[-1] == '\r')) {
            const std::size_t length = static_cast<std::size_t>(found - begin) + 1 - m_end.size();
            m_at += length + m_end.size();
            return std::string_view(begin, length);
        }
        p = found + 1;
    }
    std::string_view line(begin, static_cast<std::size_t>(stop - begin));
    m_at = m_text.size();
    // Cut between the CR and the LF of the last line end: the line itself is whole.
    m_endedByLineEnd = m_end.size() == 2 && line.ends_with('\r');
    if (m_endedByLineEnd)
        line.remove_suffix(1);
    return line;
}

std::string_view trimEnd(std::string_view s);
bool isAscii(std::string_view bytes);

}  // namespace quillwright::reading
