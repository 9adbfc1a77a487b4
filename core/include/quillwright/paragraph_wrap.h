// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillwright {

// The file every wrapped paragraph passes through, one piece per line. It stays on disk after
// use; File > Exit removes it.
class ScratchFile {
public:
    static constexpr std::string_view kFileName = "ya.qvx";

    explicit ScratchFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // ya.qvx in a folder of the user's own: $XDG_RUNTIME_DIR when set, else
    // ~/.cache/quillwright (created with mode 0700); the temporary folder on Windows.
    static ScratchFile inUserFolder();

    const std::filesystem::path& path() const { return m_path; }
    // True when there was a file to delete.
    bool remove() const;

private:
    std::filesystem::path m_path;
};

enum class FlushTest {
    LongerThan50,  // description lines: 51 or more characters
    AtLeast74,     // instructions and copyright lines
};

// Appends `text` (Windows-1252 bytes) to `out` as wrapped lines, each ended by CR LF; lines
// after the first start with `prefix`. Lengths count bytes, one per character. Throws
// std::system_error when the scratch file cannot be written or read.
void WriteWrappedParagraph(std::string_view text, FlushTest test, std::string_view prefix,
                           std::string& out, const ScratchFile& scratch);

}  // namespace quillwright
