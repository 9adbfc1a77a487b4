// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillwright/error.h"

namespace quillwright {

// A folder for what the program keeps for the user (the scratch file, drafts, settings): only
// the user can enter it. Opening it creates it 0700 (missing parents as the system makes them),
// or tightens it to 0700, and refuses it when it is a link or another user owns it. Every file
// in it is then reached through the folder as it was opened, so a folder renamed away and
// replaced meanwhile is never written through, and no file in it is followed through a link.
// On Windows the folders under the user's profile admit only the user by their access lists;
// there the folder is created and used, and paths stay wide.
class PrivateFolder {
public:
    // On refusal or failure the folder holds nothing and error() says why (a link:
    // too_many_symbolic_link_levels; another user's: Errc::OtherOwner; else the system's code);
    // the error's step is `step` and its path the folder.
    static PrivateFolder open(const std::filesystem::path& folder, Step step);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    bool ok() const { return !m_error; }
    const std::optional<Error>& error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }
    // The open folder (POSIX), for code that opens its files relative to it; -1 on Windows.
    int descriptor() const { return m_fd; }

    // The names in the folder, in no particular order.
    std::vector<std::string> names() const;

    // Puts `bytes` in place as `name`, whole or not at all: written to a temporary created
    // exclusively (0600, never through a link) beside it, flushed, and renamed over it.
    std::optional<Error> write(std::string_view name, std::string_view bytes) const;

    struct Contents {
        std::string bytes;
        std::optional<Error> error;
        // Seconds since the epoch of the last change.
        long long modified = 0;
    };
    // Reads `name`: opened without waiting (a FIFO does not hold the caller up) and without
    // following a link; a regular file of the user's own of at most `limit` bytes, else an error
    // (Errc::NotRegularFile, Errc::OtherOwner, Errc::TooLarge) and no bytes.
    Contents read(std::string_view name, std::size_t limit) const;

    bool remove(std::string_view name) const;
    // Renames within the folder, replacing `to`.
    bool rename(std::string_view from, std::string_view to) const;
    // Makes `name` the user's alone (0600) where it is a regular file; a link is left alone.
    bool makePrivate(std::string_view name) const;

    // A lock on the file `name` (created empty, 0600, when missing), held while the object
    // lives, released when the process ends however it ends.
    class Lock {
    public:
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

    private:
        friend class PrivateFolder;
        explicit Lock(int fd) : m_fd(fd) {}
        int m_fd = -1;
    };
    // Empty when another process holds the lock, or the file cannot be had.
    std::optional<Lock> tryLock(std::string_view name) const;

private:
    PrivateFolder(std::filesystem::path path, int fd, std::optional<Error> error)
        : m_path(std::move(path)), m_fd(fd), m_error(std::move(error))
    {}

    std::filesystem::path m_path;
    int m_fd = -1;
    std::optional<Error> m_error;
};

}  // namespace quillwright
