// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_read.h"

#include <algorithm>

#include "quillwright/file_layout.h"

namespace quillwright {

namespace {

// How many leading spaces the wrapper took off `line` when the length test closed it, or -1
// when the length test cannot have closed it. Fewest first: a person rarely types them.
// `ending` is a space the line lost to an editor, counted as if it were still there.
int droppedSpaces(std::string_view line, std::size_t closing, bool ending = false)
{
    const std::size_t size = line.size() + (ending ? 1 : 0);
    if (size == 0)
        return -1;
    std::size_t spaces = 0;
    if (line.empty() ? false : line.front() == ' ')
        spaces = layout::kMostSpacesDropped;  // more than the most it drops were there
    else if (size < closing)
        spaces = closing - size;
    if (spaces > layout::kMostSpacesDropped || spaces + size < closing)
        return -1;
    // Every space ends a piece; a piece that ended before the last one must not have been
    // enough to close the line.
    const std::string_view inner = ending ? line : line.substr(0, line.size() - 1);
    const std::size_t lastInner = inner.find_last_of(' ');
    if (size >= 2 && lastInner != std::string_view::npos && spaces + lastInner + 1 >= closing)
        return -1;
    return static_cast<int>(spaces);
}

// The last line of a paragraph, when it was written because the text ended before the
// length test held.
bool fitsAsLastPart(std::string_view line, bool first, std::size_t closing)
{
    const std::size_t dropped = first && !line.empty() && line.front() == ' ' ? 1 : 0;
    return line.size() + dropped < closing;
}

}  // namespace

WrappedParagraphReader::WrappedParagraphReader(FlushTest test, TrailingSpaces trailing)
    : m_closing(closingLength(test)), m_trailing(trailing)
{}

std::size_t WrappedParagraphReader::lostRun(std::string_view line) const
{
    if (m_trailing != TrailingSpaces::Trimmed || line.empty() || line.back() == ' ' ||
        droppedSpaces(line, m_closing, true) >= 0)
        return 0;
    // A line that starts with a space kept those past the most the wrapper drops.
    const std::size_t dropped = line.front() == ' ' ? layout::kMostSpacesDropped : 0;
    return line.size() + dropped + 2 <= m_closing ? m_closing - line.size() - dropped : 0;
}

void WrappedParagraphReader::measure(std::string_view line)
{
    // The line before this one is not the last: a run it lost counts.
    m_runs += m_pendingRun;
    m_pendingRun = lostRun(line);
    m_lineBytes += line.size() + 1;
    // The line, the spaces the wrapper may have dropped in front of it (only where the length
    // test can have closed it), and what ends it: a space, or a line break.
    const bool closable = line.size() + 1 + layout::kMostSpacesDropped >= m_closing ||
                          (!line.empty() && line.front() == ' ');
    if (closable)
        m_capacity += line.size() + layout::kMostSpacesDropped + 2;
    else
        m_capacity += line.size() + (m_trailing == TrailingSpaces::Trimmed ? 2 : 1);
}

std::size_t WrappedParagraphReader::capacity() const
{
    // Two for a line break typed at the very end.
    return m_capacity + (m_runs <= m_lineBytes ? m_runs : 0) + 2;
}

void WrappedParagraphReader::addSlowly(std::string& text)
{
    if (m_index == 0)
        m_restoreRuns = m_runs <= m_lineBytes;
    if (m_pending)
        addLine(*m_pending, false, text);
}

void WrappedParagraphReader::finish(std::string& text)
{
    if (m_pending)
        addLine(*m_pending, true, text);
    m_pending.reset();
}

void WrappedParagraphReader::addLine(std::string_view line, bool last, std::string& text)
{
    const std::size_t i = m_index++;
    if (last && i > 0 && line.empty()) {
        // An empty piece after the last closed line: a line break typed at the end.
        text += "\r\n";
        return;
    }
    if (last && fitsAsLastPart(line, i == 0, m_closing)) {
        if (i == 0 && !line.empty() && line.front() == ' ')
            text += ' ';
        text += line;
        return;
    }
    if (m_trailing == TrailingSpaces::Trimmed && !last && (line.empty() || line.back() != ' ')) {
        const std::size_t run = m_restoreRuns ? lostRun(line) : 0;
        // A line that kept leading spaces lost as many as the wrapper drops.
        const int spaces = run > 0 ? (line.front() == ' ' ? int{layout::kMostSpacesDropped} : 0)
                                   : droppedSpaces(line, m_closing, true);
        text.append(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
        text.append(line);
        if (run > 0)
            text.append(run, ' ');
        else
            text.append(spaces >= 0 ? " " : "\r\n");
        return;
    }
    const int spaces = droppedSpaces(line, m_closing);
    if (spaces > 0)
        text.append(static_cast<std::size_t>(spaces), ' ');
    text.append(line);
    if (!last && !line.empty() && line.back() != ' ') {
        // Closed by the length test, the line would end in the space after its last word
        // unless a typed line break ended that word; by hand, a line ends a word.
        if (spaces >= 0)
            text.append("\r\n", 2);
        else
            text.push_back(' ');
    }
}

std::string readWrappedParagraph(std::span<const std::string_view> lines, FlushTest test,
                                 TrailingSpaces spaces)
{
    WrappedParagraphReader reader(test, spaces);
    for (std::string_view line : lines)
        reader.measure(line);
    std::string text;
    text.reserve(reader.capacity());
    for (std::string_view line : lines)
        reader.add(line, text);
    reader.finish(text);
    return text;
}

}  // namespace quillwright
