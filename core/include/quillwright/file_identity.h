// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "quillwright/error.h"
#include "quillwright/identity.h"

namespace quillwright {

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

// The bytes of the file at `known.path` (UTF-8) while it is still the very file `known` names,
// as it stood then. Nothing waits: whatever else stands at the path now (a FIFO, a device,
// another file, the same file changed since) gives nothing. `error` is set only when the path
// could not be read at all.
std::optional<std::string> readKnownFile(const KnownFile& known, std::error_code& error);

// The user's "replace it anyway" to one question about one file, as that file stood.
struct Waiver {
    Errc question{};
    FileIdentity file;
};

// What replacing a file first checks. Each check is answered by an error whose code the window
// turns into a question; the user's "replace it anyway" waives that code for the file it was
// asked about, and for nothing else: once a question has been answered, a path that leads to
// any other file is asked about again.
struct FileCheck {
    // The file known at this path; nothing when there is none, so only the characters are checked.
    std::optional<FileIdentity> expected;
    Seen seen = Seen::Opened;
    // In the order they were given; the last names the file the user last agreed to replace.
    std::vector<Waiver> waivers;

    static FileCheck forPath(const std::optional<KnownFile>& known, std::string_view path);
    // Records the user's "replace it anyway" to `question`, an error that isQuestion accepts.
    void waive(const Error& question);
    // Whether `question` is still to be asked of `file`.
    bool asks(Errc question, const FileIdentity& file) const;
    // Whether the user has agreed to `question` for any file.
    bool answered(Errc question) const;
    // The file the last answer was about, if any.
    std::optional<FileIdentity> lastAnswered() const;
};

}  // namespace quillwright
