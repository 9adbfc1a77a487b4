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

namespace quillwright::saving {

namespace fs = std::filesystem;

inline constexpr std::string_view kNotRegular = "Not a regular file";
inline constexpr std::string_view kIncomplete = "; the file is now incomplete";

inline std::string utf8(const fs::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

inline std::string describe(const fs::path& path, std::string_view reason,
                            std::string_view after = {})
{
    return "Could not write \"" + utf8(path) + "\": " + std::string(reason) + std::string(after) +
           ".";
}

inline std::string describe(const fs::path& path, int error, std::string_view after = {})
{
    return describe(path, std::generic_category().message(error), after);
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
