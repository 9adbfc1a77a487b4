// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "quillwright/output_path.h"

namespace quillwright {

std::filesystem::path defaultOutputFolder()
{
    // The home folder; the root if there is none that could be trusted.
    const char* home = std::getenv("HOME");
    return home && std::filesystem::path(home).is_absolute() ? home : "/";
}

}  // namespace quillwright
