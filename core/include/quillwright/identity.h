// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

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

}  // namespace quillwright
