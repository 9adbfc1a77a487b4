// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillwright {

// Where an author's files go unless they say otherwise: the Documents folder on Windows, as
// the system names it now (the user or an administrator may have moved it elsewhere, onto
// another drive or a server), the home folder elsewhere. Always an absolute path.
std::filesystem::path defaultOutputFolder();

// The file Create File writes for the output path `typed` (UTF-8): as typed when it is
// absolute; otherwise taken in the folder of `lastFile`, the file last opened or written (an
// absolute path, or empty), else in the default folder. Never in the process's working folder,
// which a shortcut or a launcher sets to a folder the author knows nothing of.
std::string outputPathFor(std::string_view typed, std::string_view lastFile);

}  // namespace quillwright
