// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillwright {

std::filesystem::path pathFromUtf8(std::string_view utf8);

// Gives the file at `path` the contents `bytes`, with the rights a plain write would have: the
// system opens the file first (following links itself) and its refusal is the answer. When the
// file's folder may be written and a new file there can keep the old one's owner, group and
// mode, a private temporary beside it is filled, flushed and renamed over it; otherwise the
// opened file is emptied and written in place. A FIFO, device or socket is refused.
// Returns an empty string on success, otherwise a message naming the path and the reason. A
// refusal changes nothing and no temporary is left behind; a failure while writing in place
// says that the file is now incomplete.
std::string replaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillwright
