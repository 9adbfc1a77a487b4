// SPDX-License-Identifier: MIT
#include "quillwright/paths.h"

#include "quillwright/error.h"

namespace quillwright {

// Takes the bytes of `utf8` as UTF-8 whatever the system's narrow encoding is, by going through
// std::u8string.
std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

namespace {

// A byte of the form 10xxxxxx continues a UTF-8 sequence and never starts a character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += continuationByte(c) ? 0 : 1;
    return count;
}

// The byte offset just past the first `count` characters.
std::size_t afterCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        // Stops at the lead byte of character number `count`, counting from zero, so the offset
        // lands on a character boundary; with fewer characters it gives text.size().
        if (!continuationByte(text[at]) && count-- == 0)
            break;
    }
    return at;
}

}  // namespace

std::string elideMiddle(std::string_view text, std::size_t limit)
{
    constexpr std::string_view kCut = "...";
    const std::size_t length = characters(text);
    // A limit no larger than the three dots would leave nothing kept, so the text is returned
    // whole.
    if (length <= limit || limit <= kCut.size())
        return std::string(text);
    // The end holds the file's name: it gets the larger half.
    const std::size_t kept = limit - kCut.size();
    const std::size_t head = kept / 2;
    // With limit 10, kept is 7, head 3 and tail 4: a 20-character text becomes its first 3
    // characters, the dots, and characters 16 to 19.
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, afterCharacters(text, head))) + std::string(kCut) +
           std::string(text.substr(afterCharacters(text, length - tail)));
}

std::string shownPath(const std::filesystem::path& path)
{
    return inQuotes(elideMiddle(utf8(path)));
}

}  // namespace quillwright
