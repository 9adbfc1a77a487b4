// SPDX-License-Identifier: MIT
// What the platform parts of replaceFileContents share.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "file_handle.h"
#include "quillwright/error.h"
#include "quillwright/file_identity.h"

namespace quillwright::saving {

namespace fs = std::filesystem;

inline Error writeError(const fs::path& path, std::error_code code, bool incomplete = false)
{
    return Error{Step::Write, path, code, 0, {}, incomplete};
}

inline Error writeError(const fs::path& path, int error, bool incomplete = false)
{
    return writeError(path, std::error_code(error, std::generic_category()), incomplete);
}

// The same length whatever the target is called, so that a name near the system's limit
// still leaves room for it.
inline fs::path temporaryName()
{
    static std::mt19937 random(std::random_device{}());
    char name[16];
    std::snprintf(name, sizeof name, ".qw%08x.tmp", static_cast<unsigned>(random()));
    return name;
}

// What the system answers when asked to create a file in a folder the user may not write.
inline bool folderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// What each system opens at the path before anything is written; it adds what only it knows.
struct OpenedTarget {
    FileHandle file;
    bool created = false;   // this open made the name: nothing was there
    bool readable = false;  // open for reading too, so that what the file holds can be checked
    int error = 0;          // the system's refusal; 0 when `file` is open
};

// Whether a file at the path was known or asked about: then a link to nothing that stands in
// its place is what replaced it, and is not written through.
bool expectsAFile(const FileCheck& check);

// The questions to put before an existing file is touched, asked of the opened file itself
// (`now`, taken from the descriptor that is then written) so that an answer covers that file
// alone. `contents` gives what the file holds, or nothing when it may not be read.
std::optional<Error>
questionBeforeReplacing(const fs::path& path, const FileIdentity& now, const FileCheck& check,
                        const std::function<std::optional<std::string>()>& contents);

// True when `bytes`, an existing file as the reader would decode it, holds characters that
// Windows-1252 cannot; also when the reader would refuse its encoding, since nothing of it is
// then known.
bool losesCharacters(std::string_view bytes);

}  // namespace quillwright::saving
