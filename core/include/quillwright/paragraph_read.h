// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillwright/file_layout.h"
#include "quillwright/paragraph_wrap.h"

namespace quillwright {

// Whether the lines still end as the wrapper left them, or an editor took the spaces off their
// ends.
enum class TrailingSpaces { Kept, Trimmed };

// Reads the text that WriteWrappedParagraph writes as a paragraph's lines (Windows-1252,
// without line ends; the continuation prefix already taken off), one line at a time, so that
// a paragraph of many lines needs no list of them. Every line goes to measure() once, in
// order; then every line goes to add() again, in the same order, and finish() ends the text.
//
// Among the texts the wrapper writes as these lines, the one with the fewest spaces and line
// breaks added. Lines the wrapper cannot have written (a file edited by hand) are joined with
// a space where they do not end with one.
// With the spaces trimmed, a line that the length test could have closed with the space it
// lost gets that space back; a line too short for that lost the run of spaces that closed it,
// and gets the run back. A paragraph that would grow past twice its size that way is made of
// lines broken by hand, each ended where its author pressed Enter.
class WrappedParagraphReader {
public:
    WrappedParagraphReader(FlushTest test, TrailingSpaces trailing);

    void measure(std::string_view line);
    // Once every line is measured: the most characters the text takes.
    std::size_t capacity() const;

    void add(std::string_view line, std::string& text)
    {
        // The line before, now known not to be the last. A short line in a file that kept its
        // trailing spaces was joined by hand: it goes as it is, ended by a space, here, since
        // a paragraph of many such lines is the slowest to read.
        if (m_pending && m_index > 0 && m_trailing == TrailingSpaces::Kept && !m_pending->empty() &&
            m_pending->size() + layout::kMostSpacesDropped < m_closing &&
            m_pending->front() != ' ') {
            ++m_index;
            if (m_pending->size() == 1)
                text.push_back(m_pending->front());
            else
                text.append(m_pending->data(), m_pending->size());
            if (m_pending->back() != ' ')
                text.push_back(' ');
        } else {
            addSlowly(text);
        }
        m_pending = line;
    }
    void finish(std::string& text);

private:
    void addSlowly(std::string& text);
    void addLine(std::string_view line, bool last, std::string& text);
    // Spaces a trimmed line lost when it was closed by the length test on a run of spaces.
    std::size_t lostRun(std::string_view line) const;

    std::size_t m_closing;
    TrailingSpaces m_trailing;
    bool m_restoreRuns = false;
    // measure()
    std::size_t m_lineBytes = 0;
    std::size_t m_capacity = 0;
    std::size_t m_runs = 0;
    std::size_t m_pendingRun = 0;
    // add()
    std::optional<std::string_view> m_pending;
    std::size_t m_index = 0;
};

// The same for lines at hand.
std::string readWrappedParagraph(std::span<const std::string_view> lines, FlushTest test,
                                 TrailingSpaces spaces = TrailingSpaces::Kept);

}  // namespace quillwright
