// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "quillwright/scratch_file.h"

namespace quillwright {

enum class FlushTest {
    LongerThan50,  // description lines: 51 or more characters
    AtLeast74,     // instructions and copyright lines
};

// Appends `text` (Windows-1252 bytes) to `out` as wrapped lines, each ended by CR LF; lines
// after the first start with `prefix`. Lengths count bytes, one per character. Throws
// Failure when the scratch file cannot be written or read.
void WriteWrappedParagraph(std::string_view text, FlushTest test, std::string_view prefix,
                           std::string& out, const ScratchFile& scratch);

}  // namespace quillwright
