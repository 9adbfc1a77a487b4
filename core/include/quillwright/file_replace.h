// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillwright {

std::filesystem::path pathFromUtf8(std::string_view utf8);

// Replaces the file at `path` with `bytes` in one step: a temporary file beside it, renamed
// over it once complete. A symbolic link is written through to its target, and an existing
// file keeps its permissions. Returns an empty string on success, otherwise a message naming
// the path and the reason; on failure the old file is untouched and no temporary remains.
std::string replaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillwright
