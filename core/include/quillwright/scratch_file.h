// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "quillwright/error.h"

namespace quillwright {

// The file every wrapped paragraph passes through, one piece per line. It stays on disk after
// use; File > Exit removes it.
class ScratchFile {
public:
    static constexpr std::string_view kFileName = "ya.qvx";

    // The file at `path`, in a folder the caller has chosen.
    explicit ScratchFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // ya.qvx in a folder that belongs to the user alone: $XDG_RUNTIME_DIR when it is absolute,
    // the user's and 0700, and not itself a link (no scratch folder is reached through one); else
    // quillwright/ in the user's cache folder (from an absolute HOME, or the account's home; with
    // no home at all, /tmp/quillwright-<uid>), which every use creates or tightens to 0700 and
    // refuses when it is a link or someone else owns it. The user's temporary folder on Windows.
    static ScratchFile inUserFolder();

    const std::filesystem::path& path() const { return m_path; }
    // True when there was a file to delete.
    bool remove() const;

    // How long a paragraph waits for another process's lock before it gives up and says who
    // holds it (Errc::ScratchLockHeld).
    static constexpr std::chrono::milliseconds kLockWait{3000};

    // The file held for one paragraph: private (0600, never reached through a link)
    // and locked, so that a second copy of the program waits until this one has read its
    // pieces back, for kLockWait at most. Every failure throws Failure naming the file.
    class Session {
    public:
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        ~Session();

        // Appends to what this session wrote; what the file held before is cut off by rewind().
        void write(std::string_view bytes);
        void rewind();
        // Returns 0 at the end of the file.
        std::size_t read(char* buffer, std::size_t size);

    private:
        friend class ScratchFile;
        Session(const ScratchFile& scratch, int fd) : m_scratch(scratch), m_fd(fd) {}

        const ScratchFile& m_scratch;
        int m_fd;
        std::size_t m_written = 0;
    };
    Session open() const;

private:
    ScratchFile(std::filesystem::path path, bool ownFolder)
        : m_path(std::move(path)), m_ownFolder(ownFolder)
    {}

    std::filesystem::path m_path;
    // The folder is the program's own: checked, and created or tightened, on every use.
    bool m_ownFolder = false;
};

}  // namespace quillwright
