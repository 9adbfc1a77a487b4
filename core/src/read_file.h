// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "quillwright/error.h"
#include "quillwright/file_identity.h"

namespace quillwright::reading {

struct FileBytes {
    std::string bytes;
    std::error_code error;
    // The file the bytes came from, as it stood once they were read.
    std::optional<FileIdentity> identity;
};

// Fills `out.bytes` through `readSome(buffer, size)`, which answers with the count read, 0 at
// the end, or a negative count with errno set. The buffer is sized once from `sizeHint` (what
// the system says the file holds), with room to notice a file that grew since, and no more
// than `limit` + 1 bytes are read. False, with `out.error` set, on a failure or a file over
// `limit`.
template <typename ReadSome>
bool readUpTo(FileBytes& out, std::size_t sizeHint, std::size_t limit, ReadSome readSome)
{
    out.bytes.resize(sizeHint + 1);
    std::size_t got = 0;
    while (true) {
        if (got == out.bytes.size()) {
            if (got > limit)
                break;
            out.bytes.resize(std::min(limit + 1, got + 64 * 1024));
        }
        errno = 0;
        const auto n = readSome(out.bytes.data() + got, out.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.error = std::error_code(errno ? errno : EIO, std::generic_category());
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.bytes.resize(got);
    if (got > limit)
        out.error = Errc::TooLarge;
    return !out.error;
}

// The bytes of the regular file at `path`. Anything else (a folder, a FIFO, a device, a
// socket) is refused at once, without waiting for a writer or reading from it; a file larger
// than `limit` is refused unread, and no more than `limit` + 1 bytes are read if it grows.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillwright::reading
