// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    // Any part of units(), as the file has it; slower, for the quote in a refusal.
    std::string quote(std::string_view part) const;

private:
    enum class Encoding { Cp1252, Utf8, Utf16Le, Utf16Be };

    void decode(std::size_t units);
    DecodedChar charAt(std::size_t pos) const;
    std::size_t lineAt(std::size_t end) const;
    char32_t nextSetAside(std::size_t& at) const;
    std::string convert(std::string_view part, std::size_t& sourceAt) const;

    Encoding m_encoding = Encoding::Cp1252;
    std::string_view m_source;
    std::string m_owned;
    std::string_view m_units;
    std::size_t m_sourceAt = 0;
};

// The text's lines, found as the parser asks for them, so that a file of millions of short
// lines costs nothing past the line where it is refused. Where the text has CR LF, lines end
// only there and a lone CR or LF is an ordinary character, as the writer leaves it inside a
// line; otherwise they end at LF, or in a file with neither, at CR.
struct NumberedLine {
    std::size_t index = 0;
    std::string_view text;
};

class Lines {
public:
    explicit Lines(std::string_view text);

    bool has(std::size_t index);
    std::string_view operator[](std::size_t index) const { return m_lines[index]; }
    // Lines already found, from `begin` up to `end`; valid until more are found.
    std::span<const std::string_view> kept(std::size_t begin, std::size_t end) const
    {
        return std::span(m_lines).subspan(begin, end - begin);
    }
    // The last line stops without a line end: the file may have been cut inside it.
    bool isCutShort(std::size_t index);
    // The first line from `index` on that holds more than spaces; the lines read past are not
    // kept.
    std::optional<NumberedLine> firstNotBlank(std::size_t index);

private:
    std::optional<std::string_view> next();

    std::string_view m_text;
    std::string_view m_end;
    std::size_t m_next = 0;
    bool m_endedByLineEnd = true;
    std::vector<std::string_view> m_lines;
};

std::string_view trimEnd(std::string_view s);

}  // namespace quillwright::reading
