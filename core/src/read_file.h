// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <optional>
#include <system_error>

#include "quillwright/file_identity.h"

namespace quillwright::reading {

struct FileBytes {
    std::string bytes;
    std::error_code error;
    // The file the bytes came from, as it stood once they were read.
    std::optional<FileIdentity> identity;
};

// The bytes of the regular file at `path`. Anything else (a folder, a FIFO, a device, a
// socket) is refused at once, without waiting for a writer or reading from it; a file larger
// than `limit` is refused unread, and no more than `limit` + 1 bytes are read if it grows.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillwright::reading
