// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_wrap.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace quillwright {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

[[noreturn]] void throwScratchError(const ScratchFile& scratch, int error, const char* doing)
{
    throw std::system_error(error, std::generic_category(),
                            std::string("Could not ") + doing + " the scratch file \"" +
                                scratch.path().string() + "\"");
}

FilePtr openScratch(const ScratchFile& scratch, const char* mode, const char* doing)
{
    errno = 0;
    FilePtr file(std::fopen(scratch.path().string().c_str(), mode), &std::fclose);
    if (!file)
        throwScratchError(scratch, errno ? errno : EIO, doing);
    return file;
}

bool flushes(FlushTest test, std::size_t length)
{
    return test == FlushTest::LongerThan50 ? length > 50 : length >= 74;
}

// One piece per line: every space is followed by a line break, nothing else is.
void writePieces(std::string_view text, const ScratchFile& scratch)
{
    FilePtr file = openScratch(scratch, "wb", "write");
    std::string buffer;
    buffer.reserve(kChunk + 3);
    auto flushBuffer = [&] {
        if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size())
            throwScratchError(scratch, errno ? errno : EIO, "write");
        buffer.clear();
    };
    for (char c : text) {
        buffer.push_back(c);
        if (c == ' ')
            buffer.append(kLineEnd);
        if (buffer.size() >= kChunk)
            flushBuffer();
    }
    flushBuffer();
    if (std::fclose(file.release()) != 0)
        throwScratchError(scratch, errno ? errno : EIO, "write");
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
        // At most six leading spaces go, whatever is left.
        std::size_t drop = 0;
        while (drop < 6 && drop < m_part.size() && m_part[drop] == ' ')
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
void readPieces(const ScratchFile& scratch, LineGatherer& gatherer)
{
    FilePtr file = openScratch(scratch, "rb", "read");
    std::array<char, kChunk> buffer{};
    bool inLine = false;
    bool afterCr = false;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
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
    if (std::ferror(file.get()))
        throwScratchError(scratch, errno ? errno : EIO, "read");
    if (inLine)
        gatherer.lineRead();
}

}  // namespace

ScratchFile ScratchFile::inUserFolder()
{
    namespace fs = std::filesystem;
    fs::path folder;
#ifdef _WIN32
    std::error_code ec;
    folder = fs::temp_directory_path(ec);
#else
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : ".") / ".cache";
        folder = base / "quillwright";
        std::error_code ec;
        // A failure here shows up, with its reason, when the file is first written.
        if (fs::create_directories(folder, ec))
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
#endif
    return ScratchFile(folder / kFileName);
}

bool ScratchFile::remove() const
{
    std::error_code ec;
    return std::filesystem::remove(m_path, ec);
}

void WriteWrappedParagraph(std::string_view text, FlushTest test, std::string_view prefix,
                           std::string& out, const ScratchFile& scratch)
{
    writePieces(text, scratch);
    LineGatherer gatherer(test, prefix, out);
    readPieces(scratch, gatherer);
    gatherer.finish();
}

}  // namespace quillwright
