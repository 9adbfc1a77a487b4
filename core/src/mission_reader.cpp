// SPDX-License-Identifier: MIT
#include "quillwright/mission_reader.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "quillwright/cp1252.h"
#include "quillwright/file_layout.h"
#include "quillwright/paragraph_read.h"
#include "reader_text.h"

namespace quillwright {

namespace {

using reading::Lines;
using reading::trimEnd;
using reading::WorkingText;

constexpr std::size_t kQuotedLength = 60;

// The line of the third copyright part that every file this system writes ends with a space.
// An editor that trims trailing spaces leaves it without one, and every other line with it.
bool lostTrailingSpaces(std::string_view units)
{
    const std::string_view line = trimEnd(kCopyrightPart3.substr(0, kCopyrightPart3.find('\r')));
    const std::size_t at = units.rfind(line);
    if (at == std::string_view::npos)
        return false;
    const std::size_t after = at + line.size();
    return after == units.size() || units[after] == '\r' || units[after] == '\n';
}

[[noreturn]] void refuseAt(Errc code, std::size_t line, std::string detail)
{
    throw Failure(Error{Step::Read, {}, code, line, std::move(detail)});
}

class Parser {
public:
    Parser(WorkingText& text, ReadOutcome& out) : m_lines(text.units()), m_text(text), m_out(out) {}

    void run()
    {
        general();
        playing();
        loading();
        copyright();
        if (const auto extra = m_lines.firstNotBlank(m_at))
            refuseLine(extra->index, extra->text, "the end of the file");
    }

private:
    bool more() { return m_lines.has(m_at); }
    std::string_view line() const { return m_lines[m_at]; }

    [[noreturn]] void refuseLine(std::size_t index, std::string_view line,
                                 const std::string& expected)
    {
        const std::string found =
            line.size() > kQuotedLength
                ? inQuotes(m_text.quote(line.substr(0, kQuotedLength)) + "...")
                : inQuotes(m_text.quote(line));
        refuseAt(Errc::NotInLayout, index + 1, "expected " + expected + ", found " + found);
    }

    // `whole`, where known, is the text the line should have: a last line that stops short
    // of it, without a line end, is where the file was cut.
    [[noreturn]] void refuse(const std::string& expected, std::string_view whole = {})
    {
        if (!more())
            refuseAt(Errc::EndsEarly, m_at + 1,
                     "expected " + expected + ", found the end of the file");
        if (m_lines.isCutShort(m_at) && !line().empty() && line().size() < whole.size() &&
            whole.starts_with(line()))
            refuseAt(Errc::EndsEarly, m_at + 1,
                     "expected " + expected + ", found " + inQuotes(m_text.quote(line())));
        refuseLine(m_at, line(), expected);
    }

    std::string_view take(const std::string& expected)
    {
        if (!more())
            refuse(expected);
        return m_lines[m_at++];
    }

    // Fixed lines may carry trailing spaces: nothing can be told apart by them.
    void fixed(std::string_view text, const std::string& expected)
    {
        if (!more() || trimEnd(line()) != trimEnd(text))
            refuse(expected, trimEnd(text));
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
        if (!more())
            refuse(expected);
        if (line().starts_with(label))
            return m_lines[m_at++].substr(label.size());
        if (trimEnd(line()) == trimEnd(label)) {
            ++m_at;
            return {};
        }
        refuse(expected, label);
    }

    void field(Field field) { set(field, labelled(field)); }

    TrailingSpaces trailing()
    {
        if (!m_trailing)
            m_trailing =
                lostTrailingSpaces(m_text.units()) ? TrailingSpaces::Trimmed : TrailingSpaces::Kept;
        return *m_trailing;
    }

    std::string paragraph(std::span<const std::string_view> lines, FlushTest test)
    {
        return ReadWrappedParagraph(lines, test, trailing());
    }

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
        while (more() && line().starts_with(layout::kContinuation))
            lines.push_back(m_lines[m_at++].substr(layout::kContinuation.size()));
        // A last line of nothing but the indent (a line break typed after a closed line) is
        // left empty by an editor that trims trailing spaces; one empty line follows it.
        if (more() && line().empty() && m_lines.has(m_at + 1) && m_lines[m_at + 1].empty())
            lines.push_back(m_lines[m_at++]);
        std::string description = paragraph(lines, FlushTest::LongerThan50);
        // Nothing after the label comes from a text the wrapper wrote as nothing, never from
        // an empty one, which the writer fills in: one space writes the same line.
        if (description.empty())
            description.push_back(' ');
        set("txtGenDescription", description);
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
    std::span<const std::string_view> paragraphLines()
    {
        const std::size_t start = m_at;
        while (more() && !line().empty())
            ++m_at;
        if (!more())
            refuse("an empty line after the paragraph");
        if (m_lines.has(m_at + 1) && m_lines[m_at + 1].empty())
            ++m_at;
        return m_lines.kept(start, m_at);
    }

    void loading()
    {
        empty();
        fixed(layout::kLoadingTitle);
        empty();
        set("txtLoaInstructions", paragraph(paragraphLines(), FlushTest::AtLeast74));
        empty();
        divider();
    }

    void copyright()
    {
        empty();
        fixed(layout::kCopyrightTitle);
        empty();
        std::string part1 = m_text.toUtf8(take("the first copyright part"));
        // The start-up text ends with a space; an editor that trims took it.
        if (trailing() == TrailingSpaces::Trimmed && part1 + ' ' == startUpCopyrightPart1())
            part1 += ' ';
        m_out.values[Field("txtCopPart1").index()] = part1;
        empty();
        set("txtCopPart2", paragraph(paragraphLines(), FlushTest::AtLeast74));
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

    static const std::string& startUpCopyrightPart1()
    {
        static const std::string text = MissionForm().text("txtCopPart1");
        return text;
    }

    Lines m_lines;
    std::size_t m_at = 0;
    WorkingText& m_text;
    ReadOutcome& m_out;
    // Looked up once a paragraph is reached: a file refused before that costs no search.
    std::optional<TrailingSpaces> m_trailing;
};

}  // namespace

ReadOutcome ReadMissionFile(std::string_view bytes)
{
    ReadOutcome out;
    const auto refused = [&](Errc code) {
        out.error = Error{Step::Read, {}, code};
        return out;
    };
    if (bytes.size() > kMaxMissionFileSize)
        return refused(Errc::TooLarge);
    try {
        WorkingText text(bytes);
        if (text.units().empty())
            return refused(Errc::EmptyFile);
        if (text.units().find('\0') != std::string_view::npos)
            return refused(Errc::BinaryData);
        Parser(text, out).run();
    } catch (const Failure& failure) {
        out = ReadOutcome{};
        out.error = failure.error();
    }
    return out;
}

}  // namespace quillwright
