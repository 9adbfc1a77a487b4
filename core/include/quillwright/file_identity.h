// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillwright/error.h"

namespace quillwright {

// Which file a path led to and how it stood: the same device and inode is the same file; a
// different size or modification time means someone changed it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch

    bool sameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The file at `path` as a read reaches it (links followed), or nothing when there is none.
std::optional<FileIdentity> identifyFile(const std::filesystem::path& path);

// How Create File came to know the file at its path.
enum class Seen { Opened, Written };

// What Create File knew of the file at a path: the one Open read there or the one it wrote last.
struct KnownFile {
    std::string path;  // UTF-8, as the output path box held it
    FileIdentity identity;
    Seen seen = Seen::Opened;
};

// The file at `path` (UTF-8) as it stands now; nothing when there is none.
std::optional<KnownFile> knowFile(const std::string& path, Seen seen);

// What replacing a file first checks. Each check is answered by an error whose code the window
// turns into a question; the user's "replace it anyway" waives that code on the next try.
struct FileCheck {
    // The file known at this path; nothing when there is none, so only the characters are checked.
    std::optional<FileIdentity> expected;
    Seen seen = Seen::Opened;
    std::vector<Errc> waived;

    static FileCheck forPath(const std::optional<KnownFile>& known, std::string_view path);
    bool asks(Errc question) const;
};

// The codes that a user may answer with "replace it anyway".
bool isQuestion(const std::error_code& code);

// True when `bytes`, a mission information file as the reader takes it, holds characters that
// Windows-1252 cannot: a UTF-8 file (it starts with the byte-order mark) with any such character.
bool holdsCharactersCp1252Lacks(std::string_view bytes);

}  // namespace quillwright
