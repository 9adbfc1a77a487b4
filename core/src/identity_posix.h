// SPDX-License-Identifier: MIT
// A file's identity as the POSIX sources take it from fstat or stat.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "quillwright/file_identity.h"

namespace quillwright {

inline FileIdentity identityOf(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace quillwright
