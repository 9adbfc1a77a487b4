// SPDX-License-Identifier: MIT
#include "quillwright/mission_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "quillwright/cp1252.h"
#include "quillwright/file_layout.h"
#include "quillwright/paragraph_read.h"
#include "quillwright/start_texts.h"
#include "reader_text.h"

namespace quillwright {

namespace {

using reading::Lines;
using reading::LineSplitter;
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

// Where `end` first stands twice in a row from `from` on: the end of a line and an empty line.
// Byte by byte, as line ends in a file of short lines are too many for a call each.
std::size_t twoLineEnds(std::string_view units, std::string_view end, std::size_t from)
{
    std::array<char, 4> twice{};
    const std::size_t width = 2 * end.size();
    for (std::size_t k = 0; k < width; ++k)
        twice[k] = end[k % end.size()];
    const char last = end.back();
    for (std::size_t i = from + width - 1; i < units.size(); ++i) {
        if (units[i] != last)
            continue;
        const std::size_t at = i + 1 - width;
        bool match = true;
        for (std::size_t k = 0; k + 1 < width && match; ++k)
            match = units[at + k] == twice[k];
        if (match)
            return at;
    }
    return std::string_view::npos;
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
        return next();
    }

    // The line at hand, and on to the next; the lines behind are not looked at again.
    std::string_view next()
    {
        const std::string_view taken = m_lines[m_at++];
        m_lines.forget(m_at - 1);
        return taken;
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

    // The label, then the value, of the line at hand. `trimmed` tells that the line is the
    // label alone without the space that ends it: an editor took that space, and the value's,
    // if it had any.
    std::string_view labelValue(Field field, bool* trimmed = nullptr)
    {
        const std::string_view label = field.label();
        const std::string expected = "a line starting " + inQuotes(label);
        if (!more())
            refuse(expected);
        if (trimmed)
            *trimmed = false;
        if (line().starts_with(label))
            return line().substr(label.size());
        if (trimEnd(line()) == trimEnd(label)) {
            if (trimmed)
                *trimmed = line().size() < label.size();
            return line().substr(line().size());
        }
        refuse(expected, label);
    }

    std::string_view labelled(Field field, bool* trimmed = nullptr)
    {
        const std::string_view value = labelValue(field, trimmed);
        next();
        return value;
    }

    void field(Field field) { set(field, labelled(field)); }

    // A field the writer fills in never goes to the file empty: after a trimmed label its
    // value was blank, and one space writes the line the writer wrote.
    void filledField(Field field)
    {
        bool trimmed = false;
        const std::string_view value = labelled(field, &trimmed);
        set(field, trimmed ? std::string_view(" ") : value);
    }

    TrailingSpaces trailing()
    {
        if (!m_trailing)
            m_trailing =
                lostTrailingSpaces(m_text.units()) ? TrailingSpaces::Trimmed : TrailingSpaces::Kept;
        return *m_trailing;
    }

    // The writer never leaves a CR inside a wrapped line: the wrapper ends a piece there.
    void refuseCarriageReturn(std::size_t index, std::string_view line)
    {
        // Byte by byte: most wrapped lines are short, and a library call costs more.
        std::size_t cr = 0;
        while (cr < line.size() && line[cr] != '\r')
            ++cr;
        if (cr == line.size())
            return;
        std::string_view before = line.substr(0, cr);
        const bool cut = before.size() > kQuotedLength;
        if (cut)
            before.remove_prefix(before.size() - kQuotedLength);
        refuseAt(Errc::NotInLayout, index + 1,
                 "expected the line to end with its line feed, found a carriage return on its "
                 "own after " +
                     inQuotes((cut ? "..." : "") + m_text.quote(before)));
    }

    // A wrapped paragraph, from the line at hand: `body` is that line's text, and each line
    // after it is taken while `belongs(line, rest)` holds (`rest`: the lines after it), without
    // `prefix`. The lines are gone through twice, to size the text and to read it, and none is
    // kept.
    template <typename Belongs>
    std::string paragraph(std::string_view body, std::string_view prefix, FlushTest test,
                          Belongs belongs)
    {
        const auto withoutPrefix = [&](std::string_view line) {
            return line.substr(std::min(prefix.size(), line.size()));
        };
        WrappedParagraphReader reader(test, trailing());
        refuseCarriageReturn(m_at, line());
        reader.measure(body);
        const LineSplitter from = m_lines.after(line());
        LineSplitter split = from;
        std::size_t count = 1;
        std::string_view last = body;
        for (;; ++count) {
            const LineSplitter before = split;
            const std::optional<std::string_view> next = split.next();
            if (!next || !belongs(*next, split)) {
                m_lines.resume(m_at + count, before);
                break;
            }
            refuseCarriageReturn(m_at + count, *next);
            reader.measure(withoutPrefix(*next));
            last = *next;
        }
        m_at += count;
        // Room for the text, and for its UTF-8, made in place.
        const std::string_view region(
            body.data(), static_cast<std::size_t>(last.data() + last.size() - body.data()));
        std::string text;
        m_utf8Extra = m_text.utf8Size(region) - region.size();
        text.reserve(reader.capacity() + m_utf8Extra);
        reader.add(body, text);
        split = from;
        for (std::size_t i = 1; i < count; ++i)
            reader.add(withoutPrefix(*split.next()), text);
        reader.finish(text);
        return text;
    }

    // The last line of a paragraph may be empty when another empty line follows it.
    static bool emptyFollows(LineSplitter rest)
    {
        const std::optional<std::string_view> following = rest.next();
        return following && following->empty();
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
            filledField(f);
        empty();
        const std::string_view first = labelValue("txtGenDescription");
        bool lastTaken = false;
        const auto continues = [&](std::string_view line, const LineSplitter& rest) {
            if (lastTaken)
                return false;
            if (line.starts_with(layout::kContinuation))
                return true;
            // A last line of nothing but the indent (a line break typed after a closed line)
            // is left empty by an editor that trims trailing spaces; one empty line follows it.
            lastTaken = line.empty() && emptyFollows(rest);
            return lastTaken;
        };
        std::string description =
            paragraph(first, layout::kContinuation, FlushTest::Description, continues);
        // Nothing after the label comes from a text the wrapper wrote as nothing, never from
        // an empty one, which the writer fills in: one space writes the same line.
        if (description.empty())
            description.push_back(' ');
        const std::size_t size = description.size() + m_utf8Extra;
        m_out.values[Field("txtGenDescription").index()] =
            m_text.toUtf8(std::move(description), size);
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
        filledField("txtPlaLevelName");
        filledField("txtPlaFileName");
        for (Field f : {Field("cboPlaDifficulty"), Field("cboPlaEquipStore"), Field("cboPlaMap"),
                        Field("cboPlaAutomap"), Field("cboPlaNewGraphics"),
                        Field("cboPlaNewSounds"), Field("cboPlaMultLanguage")})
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
        filledField("txtLoaBase");
        filledField("txtLoaBuildTime");
        empty();
        divider();
    }

    // The common case in one pass: a paragraph whose lines kept their trailing spaces, that
    // ends at an empty line. Its end is found first, which bounds the text it reads to; false
    // where the file ends before such a line.
    bool readAtOnce(std::string& text)
    {
        const std::string_view units = m_text.units();
        const std::string_view end = m_lines.lineEnd();
        const auto start = static_cast<std::size_t>(line().data() - units.data());
        const std::size_t last = twoLineEnds(units, end, start);
        if (last == std::string_view::npos)
            return false;
        // The lines up to the empty one, each with its line end; and the empty one with them
        // when another empty line follows.
        const std::string_view region = units.substr(start, last + end.size() - start);
        const std::size_t after = last + 2 * end.size();
        const bool lastTaken = units.substr(after).starts_with(end);
        // Every line closed by length may have lost up to kMostSpacesDropped leading spaces,
        // and ends in a space or a line break where the file has its line end.
        constexpr std::size_t kClosing = closingLength(FlushTest::Paragraph);
        // And room for its UTF-8, made in place.
        m_utf8Extra = m_text.utf8Size(region) - region.size();
        text.reserve(region.size() +
                     region.size() / (kClosing - layout::kMostSpacesDropped) *
                         (layout::kMostSpacesDropped + 1) +
                     4 + m_utf8Extra);
        WrappedParagraphReader reader(FlushTest::Paragraph, TrailingSpaces::Kept);
        LineSplitter split(region, end);
        std::size_t count = 0;
        for (std::optional<std::string_view> next; (next = split.next()); ++count)
            reader.add(*next, text);
        if (lastTaken) {
            reader.add(units.substr(after, 0), text);
            ++count;
        }
        reader.finish(text);
        // Each line has one line end; any other CR is one the writer never leaves in a line.
        const auto ends = static_cast<std::size_t>(std::count(region.begin(), region.end(), '\r'));
        if (ends > (end.front() == '\r' ? count - (lastTaken ? 1 : 0) : 0)) {
            LineSplitter again(region, end);
            for (std::size_t i = 0; i < count; ++i)
                refuseCarriageReturn(m_at + i, *again.next());
        }
        m_lines.resume(m_at + count,
                       LineSplitter(units, end, lastTaken ? after : after - end.size()));
        m_at += count;
        return true;
    }

    // A wrapped paragraph has no empty line but, at times, its last one: the paragraph runs
    // to the first empty line, and takes that line too when another empty line follows.
    void paragraph(Field field)
    {
        m_utf8Extra = 0;
        std::string text;
        const bool readAlready =
            more() && !line().empty() && trailing() == TrailingSpaces::Kept && readAtOnce(text);
        if (!readAlready && more() && (!line().empty() || emptyFollows(m_lines.after(line())))) {
            bool lastTaken = line().empty();
            text = paragraph(line(), {}, FlushTest::Paragraph,
                             [&](std::string_view line, const LineSplitter& rest) {
                                 if (lastTaken)
                                     return false;
                                 if (!line.empty())
                                     return true;
                                 lastTaken = emptyFollows(rest);
                                 return lastTaken;
                             });
        }
        if (!more())
            refuse("an empty line after the paragraph");
        const std::size_t size = text.size() + m_utf8Extra;
        m_out.values[field.index()] = m_text.toUtf8(std::move(text), size);
    }

    void loading()
    {
        empty();
        fixed(layout::kLoadingTitle);
        empty();
        paragraph("txtLoaInstructions");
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
        paragraph("txtCopPart2");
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
    // How many bytes more the last paragraph read takes in UTF-8 than in the working text: its
    // lines' characters beyond ASCII; the spaces and line ends it adds are ASCII.
    std::size_t m_utf8Extra = 0;
};

}  // namespace

ReadOutcome readMissionFile(std::string_view bytes)
{
    ReadOutcome out;
    const auto refused = [&](Errc code) {
        out.error = Error{Step::Read, {}, code};
        return out;
    };
    if (bytes.size() > kMaxMissionFileSize) {
        out.error = Error{Step::Read, {}, Errc::TooLarge, 0, bytesText(bytes.size())};
        return out;
    }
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
