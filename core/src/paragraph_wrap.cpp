// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_wrap.h"

#include <array>

#include "quillwright/file_layout.h"

namespace quillwright {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

bool flushes(FlushTest test, std::size_t length) { return length >= closingLength(test); }

// One piece per line: every space is followed by a line break, nothing else is.
void writePieces(std::string_view text, ScratchFile::Session& scratch)
{
    std::string buffer;
    buffer.reserve(kChunk + 3);
    for (char c : text) {
        buffer.push_back(c);
        if (c == ' ')
            buffer.append(kLineEnd);
        if (buffer.size() >= kChunk) {
            scratch.write(buffer);
            buffer.clear();
        }
    }
    scratch.write(buffer);
}

// Gathers pieces into output lines; fed one read-back line at a time.
class LineGatherer {
public:
    LineGatherer(FlushTest test, std::string_view prefix, std::string& out)
        : m_test(test), m_prefix(prefix), m_out(out)
    {}

    std::string& part() { return m_part; }

    void lineRead()
    {
        m_length = m_part.size();
        if (!flushes(m_test, m_length))
            return;
        std::size_t drop = 0;
        while (drop < layout::kMostSpacesDropped && drop < m_part.size() && m_part[drop] == ' ')
            ++drop;
        writeLine(std::string_view(m_part).substr(drop));
    }

    void finish()
    {
        if (flushes(m_test, m_length))
            return;
        std::string_view rest = m_part;
        if (m_first && !rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        writeLine(rest);
    }

private:
    void writeLine(std::string_view text)
    {
        if (!m_first)
            m_out.append(m_prefix);
        m_first = false;
        m_out.append(text);
        m_out.append(kLineEnd);
        m_part.clear();
    }

    FlushTest m_test;
    std::string_view m_prefix;
    std::string& m_out;
    std::string m_part;
    std::size_t m_length = 0;
    bool m_first = true;
};

// A line ends at CR, which is dropped along with an LF right after it; any other LF is an
// ordinary character. The last line may end at the end of the file.
void readPieces(ScratchFile::Session& scratch, LineGatherer& gatherer)
{
    std::array<char, kChunk> buffer{};
    bool inLine = false;
    bool afterCr = false;
    std::size_t got = 0;
    while ((got = scratch.read(buffer.data(), buffer.size())) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n')
                    continue;
            }
            if (c == '\r') {
                gatherer.lineRead();
                inLine = false;
                afterCr = true;
                continue;
            }
            gatherer.part().push_back(c);
            inLine = true;
        }
    }
    if (inLine)
        gatherer.lineRead();
}

}  // namespace

void WriteWrappedParagraph(std::string_view text, FlushTest test, std::string_view prefix,
                           std::string& out, const ScratchFile& scratch)
{
    ScratchFile::Session session = scratch.open();
    writePieces(text, session);
    session.rewind();
    LineGatherer gatherer(test, prefix, out);
    readPieces(session, gatherer);
    gatherer.finish();
}

}  // namespace quillwright
