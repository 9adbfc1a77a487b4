// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "quillwright/error.h"
#include "quillwright/file_identity.h"

namespace quillwright {

// Gives the file at `path` the contents `bytes`, with the rights a plain write would have: the
// system opens the file first (following links itself) and its refusal is the answer. When the
// file's folder may be written and a new file there can keep the old one's owner, group and
// mode, a private temporary beside it is filled, flushed and renamed over it; otherwise the
// opened file is emptied and written in place. A FIFO, device or socket is refused.
// Returns nothing on success, otherwise a Step::Write error with the system's code. A refusal
// changes nothing and no temporary is left behind; a failure while writing in place is marked
// `incomplete` and says what the file holds. Space is reserved before a file is written in place,
// so a full disk refuses rather than cuts the file short where the file system can reserve.
// Before an existing file is touched, `check` is applied through the opened file: a file other
// than the expected one, a change since, or characters the new bytes lose are answered with
// that question's code, unless waived. `written`, when given, receives the new file's identity
// (also when the flush failed and the error is NotConfirmed).
std::optional<Error> replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                         const FileCheck& check = {},
                                         std::optional<FileIdentity>* written = nullptr);

}  // namespace quillwright
