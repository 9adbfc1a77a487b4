// SPDX-License-Identifier: MIT
// What the platform parts of replaceFileContents share.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "quillwright/error.h"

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

}  // namespace quillwright::saving
