// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillwright::reading {

struct FileBytes {
    std::string bytes;
    std::error_code error;
};

// The bytes of the regular file at `path`. Anything else (a folder, a FIFO, a device, a
// socket) is refused at once, without waiting for a writer or reading from it; a file larger
// than `limit` is refused unread, and no more than `limit` + 1 bytes are read if it grows.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillwright::reading
