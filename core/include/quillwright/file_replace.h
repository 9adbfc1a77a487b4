// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "quillwright/error.h"

namespace quillwright {

// Gives the file at `path` the contents `bytes`, with the rights a plain write would have: the
// system opens the file first (following links itself) and its refusal is the answer. When the
// file's folder may be written and a new file there can keep the old one's owner, group and
// mode, a private temporary beside it is filled, flushed and renamed over it; otherwise the
// opened file is emptied and written in place. A FIFO, device or socket is refused.
// Returns nothing on success, otherwise a Step::Write error with the system's code. A refusal
// changes nothing and no temporary is left behind; a failure while writing in place is marked
// `incomplete`.
std::optional<Error> replaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillwright
