// SPDX-License-Identifier: MIT
#include "quillwright/mission_reader.h"

#include <algorithm>
#include <vector>

#include "quillwright/cp1252.h"
#include "quillwright/file_layout.h"
#include "quillwright/paragraph_read.h"

namespace quillwright {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedLength = 60;
// In a UTF-8 file, every character Windows-1252 cannot hold stands in the working text as
// this byte (one byte per character keeps the wrapping lengths right); its UTF-8 is kept
// aside, in order, and put back as the values are taken out.
constexpr char kStandIn = '\x81';

std::string_view trimEnd(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t utf8Length(std::string_view s, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80)
        return 1;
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
        return 0;
    }
    if (pos + length > s.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

[[noreturn]] void refuseAt(std::size_t line, std::string detail)
{
    throw Failure(Error{Step::Read, {}, Errc::NotInLayout, line, std::move(detail)});
}

// The file as one byte per character, and the way back to UTF-8 for the values.
class WorkingText {
public:
    explicit WorkingText(std::string_view bytes)
    {
        if (bytes.substr(0, kUtf8Bom.size()) != kUtf8Bom) {
            m_units = bytes;
            return;
        }
        m_utf8 = true;
        bytes.remove_prefix(kUtf8Bom.size());
        m_owned.reserve(bytes.size());
        std::size_t line = 1;
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t length = utf8Length(bytes, pos);
            if (length == 0)
                refuseAt(line, "expected UTF-8 text after the UTF-8 byte-order mark, "
                               "found bytes that are not");
            if (bytes[pos] == '\n')
                ++line;
            const std::string_view character = bytes.substr(pos, length);
            pos += length;
            if (length == 1) {
                m_owned.push_back(character.front());
                continue;
            }
            const Cp1252Text encoded = toCp1252(character);
            if (encoded.replaced == 0 && encoded.bytes.front() != kStandIn) {
                m_owned.push_back(encoded.bytes.front());
            } else {
                m_owned.push_back(kStandIn);
                m_aside.emplace_back(character);
            }
        }
        m_units = m_owned;
    }

    std::string_view units() const { return m_units; }

    // Values must be taken out in the order they stand in the file.
    std::string toUtf8(std::string_view units)
    {
        if (!m_utf8)
            return fromCp1252(units);
        std::string out;
        for (std::size_t start = 0; start <= units.size();) {
            const std::size_t standIn = std::min(units.find(kStandIn, start), units.size());
            out += fromCp1252(units.substr(start, standIn - start));
            if (standIn < units.size())
                out += m_aside.at(m_nextAside++);
            start = standIn + 1;
        }
        return out;
    }

private:
    bool m_utf8 = false;
    std::string m_owned;
    std::string_view m_units;
    std::vector<std::string> m_aside;
    std::size_t m_nextAside = 0;
};

// Lines end at LF, with a CR before it dropped; a last line without a line end still counts.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 32 + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class Parser {
public:
    Parser(std::string_view units, WorkingText& text, ReadOutcome& out)
        : m_lines(splitLines(units)), m_text(text), m_out(out)
    {}

    void run()
    {
        general();
        playing();
        loading();
        copyright();
        while (m_at < m_lines.size()) {
            if (!trimEnd(m_lines[m_at]).empty())
                refuse("the end of the file");
            ++m_at;
        }
    }

private:
    [[noreturn]] void refuse(const std::string& expected)
    {
        std::string found = "the end of the file";
        if (m_at < m_lines.size()) {
            const std::string_view line = m_lines[m_at];
            found = line.size() > kQuotedLength
                        ? inQuotes(fromCp1252(line.substr(0, kQuotedLength)) + "...")
                        : inQuotes(fromCp1252(line));
        }
        refuseAt(m_at + 1, "expected " + expected + ", found " + found);
    }

    std::string_view take(const std::string& expected)
    {
        if (m_at >= m_lines.size())
            refuse(expected);
        return m_lines[m_at++];
    }

    // Fixed lines may carry trailing spaces: nothing can be told apart by them.
    void fixed(std::string_view text, const std::string& expected)
    {
        if (m_at >= m_lines.size() || trimEnd(m_lines[m_at]) != trimEnd(text))
            refuse(expected);
        ++m_at;
    }
    void fixed(std::string_view text) { fixed(text, inQuotes(text)); }
    void empty() { fixed({}, "an empty line"); }
    void divider() { fixed(layout::kDivider, "a divider line of 83 \"=\""); }

    void set(Field field, std::string_view units)
    {
        m_out.values[field.index()] = m_text.toUtf8(units);
    }

    // The label, then the value; an empty value may have lost the space that ends the label.
    std::string_view labelled(Field field)
    {
        const std::string_view label = field.label();
        const std::string expected = "a line starting " + inQuotes(label);
        if (m_at >= m_lines.size())
            refuse(expected);
        const std::string_view line = m_lines[m_at];
        if (line.starts_with(label)) {
            ++m_at;
            return line.substr(label.size());
        }
        if (trimEnd(line) == trimEnd(label)) {
            ++m_at;
            return {};
        }
        refuse(expected);
    }

    void field(Field field) { set(field, labelled(field)); }

    void general()
    {
        divider();
        const std::string_view date = take("a space and the date");
        if (!date.empty() && date.front() != ' ') {
            --m_at;
            refuse("a space and the date");
        }
        set("txtGenDate", date.empty() ? date : date.substr(1));
        divider();
        empty();
        for (Field f : {Field("txtGenAuthor"), Field("txtGenContact"), Field("txtGenHomepage"),
                        Field("txtGenReleaseDate")})
            field(f);
        empty();
        std::vector<std::string_view> lines{labelled("txtGenDescription")};
        while (m_at < m_lines.size() && m_lines[m_at].starts_with(layout::kContinuation))
            lines.push_back(m_lines[m_at++].substr(layout::kContinuation.size()));
        set("txtGenDescription", ReadWrappedParagraph(lines, FlushTest::LongerThan50));
        empty();
        field("cboGenBriefing");
        empty();
    }

    void playing()
    {
        divider();
        empty();
        fixed(layout::kPlayingTitle);
        empty();
        const std::size_t gameLine = m_at;
        if (trimEnd(labelled("txtPlaGame")) != kGameName) {
            m_at = gameLine;
            refuse(inQuotes(std::string(Field("txtPlaGame").label()) + std::string(kGameName)));
        }
        set("txtPlaGame", kGameName);
        for (Field f :
             {Field("txtPlaLevelName"), Field("txtPlaFileName"), Field("cboPlaDifficulty"),
              Field("cboPlaEquipStore"), Field("cboPlaMap"), Field("cboPlaAutomap"),
              Field("cboPlaNewGraphics"), Field("cboPlaNewSounds"), Field("cboPlaMultLanguage")})
            field(f);
        empty();
        field("cboPlaBriefing");
        field("txtPlaLength");
        field("txtPlaFileSize");
        empty();
        field("txtPlaDiffInfo");
        empty();
        fixed(layout::kConstructionTitle);
        empty();
        field("txtLoaBase");
        field("txtLoaBuildTime");
        empty();
        divider();
    }

    // A wrapped paragraph has no empty line but, at times, its last one: the paragraph runs
    // to the first empty line, and takes that line too when another empty line follows.
    std::vector<std::string_view> paragraph()
    {
        const std::size_t start = m_at;
        while (m_at < m_lines.size() && !m_lines[m_at].empty())
            ++m_at;
        if (m_at >= m_lines.size())
            refuse("an empty line after the paragraph");
        if (m_at + 1 < m_lines.size() && m_lines[m_at + 1].empty())
            ++m_at;
        return {m_lines.begin() + static_cast<std::ptrdiff_t>(start),
                m_lines.begin() + static_cast<std::ptrdiff_t>(m_at)};
    }

    void loading()
    {
        empty();
        fixed(layout::kLoadingTitle);
        empty();
        set("txtLoaInstructions", ReadWrappedParagraph(paragraph(), FlushTest::AtLeast74));
        empty();
        divider();
    }

    void copyright()
    {
        empty();
        fixed(layout::kCopyrightTitle);
        empty();
        set("txtCopPart1", take("the first copyright part"));
        empty();
        set("txtCopPart2", ReadWrappedParagraph(paragraph(), FlushTest::AtLeast74));
        empty();
        std::string_view part3 = kCopyrightPart3;
        for (std::size_t end; (end = part3.find("\r\n")) != std::string_view::npos;) {
            fixed(part3.substr(0, end));
            part3.remove_prefix(end + 2);
        }
        fixed(part3);
        set("txtCopPart3", kCopyrightPart3);
        fixed(layout::kClosingLine);
    }

    std::vector<std::string_view> m_lines;
    std::size_t m_at = 0;
    WorkingText& m_text;
    ReadOutcome& m_out;
};

}  // namespace

ReadOutcome ReadMissionFile(std::string_view bytes)
{
    ReadOutcome out;
    const auto refused = [&](Errc code) {
        out.error = Error{Step::Read, {}, code};
        return out;
    };
    if (bytes.empty() || bytes == kUtf8Bom)
        return refused(Errc::EmptyFile);
    if (bytes.size() > kMaxMissionFileSize)
        return refused(Errc::TooLarge);
    if (bytes.find('\0') != std::string_view::npos)
        return refused(Errc::BinaryData);
    try {
        WorkingText text(bytes);
        Parser(text.units(), text, out).run();
    } catch (const Failure& failure) {
        out = ReadOutcome{};
        out.error = failure.error();
    }
    return out;
}

}  // namespace quillwright
