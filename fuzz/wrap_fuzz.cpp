// SPDX-License-Identifier: MIT
// Any text through WriteWrappedParagraph, checked against a small in-memory model of the
// wrapping rules and against properties every result must have.
//
// Input: one option byte, one filler byte, then the text. Option bit 0 picks the flush test,
// bits 1-2 the prefix; bits 3 and 4 both set put a long word of filler in front of the text so
// that the text's pieces meet the scratch file's read and write chunk boundaries (such runs
// are slow, so they are kept rare).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "quillwright/paragraph_wrap.h"
#include "scratch_folder.h"

// The checks run over every character of inputs up to 64 KiB long; their own branches would
// only add noise to the coverage that steers the fuzzer, and slow every run.
#define QW_ORACLE __attribute__((no_sanitize("coverage")))

namespace {

using quillwright::FlushTest;
using quillwright::fuzz::check;

constexpr std::size_t kScratchChunk = 64 * 1024;

std::size_t thresholdOf(FlushTest test) { return test == FlushTest::Description ? 51 : 74; }

// The rules as the paragraph's reader sees them: one piece per space, pieces gathered until
// the line is long enough, leading spaces trimmed as described for closed and partial lines.
// Strings are filled by index, not push_back: these loops run over up to 64 KiB a run.
QW_ORACLE std::string modelWrap(std::string_view text, FlushTest test, std::string_view prefix)
{
    std::string scratch(text.size() + 2 * std::size_t(std::count(text.begin(), text.end(), ' ')),
                        '\0');
    std::size_t n = 0;
    for (char c : text) {
        scratch[n++] = c;
        if (c == ' ') {
            scratch[n++] = '\r';
            scratch[n++] = '\n';
        }
    }
    std::vector<std::string_view> pieces;
    const std::string_view rest = scratch;
    std::size_t start = 0;
    for (std::size_t cr = rest.find('\r'); cr != std::string_view::npos;
         cr = rest.find('\r', start)) {
        pieces.push_back(rest.substr(start, cr - start));
        start = cr + 1 < rest.size() && rest[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    if (start < rest.size())
        pieces.push_back(rest.substr(start));

    const std::size_t threshold = thresholdOf(test);
    std::string out;
    std::string part;
    bool first = true;
    bool lastClosed = false;
    auto emit = [&](std::string_view line) {
        if (!first)
            out += prefix;
        out += line;
        out += "\r\n";
        first = false;
    };
    for (std::string_view p : pieces) {
        part += p;
        lastClosed = part.size() >= threshold;
        if (!lastClosed)
            continue;
        std::size_t drop = 0;
        while (drop < 6 && drop < part.size() && part[drop] == ' ')
            ++drop;
        emit(part.substr(drop));
        part.clear();
    }
    if (!lastClosed) {
        if (first && !part.empty() && part[0] == ' ')
            part.erase(0, 1);
        emit(part);
    }
    return out;
}

// The non-space characters a reader of the file sees, in order. In the text a CR, and an LF
// right after a CR, end a piece and vanish; in the output each CR LF ends a line.
QW_ORACLE std::string visibleOfText(std::string_view text)
{
    std::string seen(text.size(), '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\r' || (c == '\n' && i > 0 && text[i - 1] == '\r'))
            continue;
        seen[n++] = c;
    }
    seen.resize(n);
    return seen;
}

QW_ORACLE std::vector<std::string_view> splitLines(std::string_view out)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t cr = out.find('\r'); cr != std::string_view::npos;
         cr = out.find('\r', start)) {
        check(cr + 1 < out.size() && out[cr + 1] == '\n', "every CR in the output starts a CR LF");
        lines.push_back(out.substr(start, cr - start));
        start = cr + 2;
    }
    check(start == out.size(), "the output ends with CR LF");
    return lines;
}

QW_ORACLE void checkProperties(std::string_view text, FlushTest test, std::string_view prefix,
                               std::string_view out)
{
    const std::vector<std::string_view> lines = splitLines(out);
    check(!lines.empty(), "every paragraph writes at least one line");
    const std::size_t threshold = thresholdOf(test);
    std::string seen(out.size(), '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (i > 0) {
            check(line.substr(0, prefix.size()) == prefix, "later lines start with the prefix");
            line.remove_prefix(prefix.size());
        }
        for (char c : line) {
            if (c != ' ')
                seen[n++] = c;
        }
        if (i + 1 == lines.size())
            continue;
        // A closed line met the test only with its last piece, less at most six spaces cut
        // from its start. Its last piece here reaches back to the space before it, or further
        // when a typed line break joined two words.
        const std::size_t lastSpace =
            line.size() < 2 ? std::string_view::npos : line.find_last_of(' ', line.size() - 2);
        const std::size_t beforeLastPiece = lastSpace == std::string_view::npos ? 0 : lastSpace + 1;
        check(line.size() + 6 >= threshold, "a closed line is long enough, less six spaces");
        check(beforeLastPiece < threshold, "a line closes at the first piece that is enough");
    }
    seen.resize(n);
    check(seen == visibleOfText(text), "no non-space character is lost, added or moved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    const FlushTest test = (options & 1) ? FlushTest::Paragraph : FlushTest::Description;
    constexpr std::string_view kPrefixes[] = {"", "                          ", "| ", " "};
    const std::string_view prefix = kPrefixes[(options >> 1) & 3];
    std::string text;
    if ((options & 0x18) == 0x18)
        text.assign(kScratchChunk - data[1], 'f');
    text.append(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::string out = "label: ";
    WriteWrappedParagraph(text, test, prefix, out, quillwright::fuzz::processScratch());
    check(out.substr(0, 7) == "label: ", "what the caller wrote before stays in front");
    out.erase(0, 7);
    checkProperties(text, test, prefix, out);
    check(out == modelWrap(text, test, prefix), "the result matches the model");
    return 0;
}
