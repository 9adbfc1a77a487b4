// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_read.h"

#include <algorithm>

#include "quillwright/file_layout.h"

namespace quillwright {

namespace {

std::size_t closingLength(FlushTest test)
{
    return test == FlushTest::LongerThan50 ? layout::kDescriptionLineLength
                                           : layout::kParagraphLineLength;
}

// How many leading spaces the wrapper took off `line` when the length test closed it, or -1
// when the length test cannot have closed it. Fewest first: a person rarely types them.
int droppedSpaces(std::string_view line, std::size_t closing)
{
    if (line.empty())
        return -1;
    std::size_t spaces = 0;
    if (line.front() == ' ')
        spaces = layout::kMostSpacesDropped;  // more than the most it drops were there
    else if (line.size() < closing)
        spaces = closing - line.size();
    if (spaces > layout::kMostSpacesDropped || spaces + line.size() < closing)
        return -1;
    // Every space ends a piece; a piece that ended before the last one must not have been
    // enough to close the line.
    const std::size_t lastInner = line.find_last_of(' ', line.size() - 2);
    if (line.size() >= 2 && lastInner != std::string_view::npos &&
        spaces + lastInner + 1 >= closing)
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

std::string ReadWrappedParagraph(std::span<const std::string_view> lines, FlushTest test,
                                 TrailingSpaces trailing)
{
    const std::size_t closing = closingLength(test);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const bool last = i + 1 == lines.size();
        if (last && i > 0 && line.empty()) {
            // An empty piece after the last closed line: a line break typed at the end.
            text += "\r\n";
            break;
        }
        if (last && fitsAsLastPart(line, i == 0, closing)) {
            if (i == 0 && !line.empty() && line.front() == ' ')
                text += ' ';
            text += line;
            break;
        }
        if (trailing == TrailingSpaces::Trimmed && !last && (line.empty() || line.back() != ' ')) {
            const int spaces = droppedSpaces(std::string(line) + ' ', closing);
            text.append(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
            text.append(line).append(spaces >= 0 ? " " : "\r\n");
            continue;
        }
        const int spaces = droppedSpaces(line, closing);
        text.append(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
        text += line;
        if (!last && !line.empty() && line.back() != ' ')
            // Closed by the length test, the line would end in the space after its last word
            // unless a typed line break ended that word; by hand, a line ends a word.
            text += spaces >= 0 ? "\r\n" : " ";
    }
    return text;
}

}  // namespace quillwright
