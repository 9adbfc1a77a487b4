// SPDX-License-Identifier: MIT
// What the platform parts of the scratch file share.
#pragma once

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "quillwright/error.h"

namespace quillwright {

[[noreturn]] inline void fail(const std::filesystem::path& path, int error, Step step)
{
    throw Failure(Error{step, path, std::error_code(error ? error : EIO, std::generic_category())});
}

}  // namespace quillwright
