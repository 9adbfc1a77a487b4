// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quillwright/file_layout.h"
#include "quillwright/scratch_file.h"

namespace quillwright {

// Which length test closes a wrapped line.
enum class FlushTest {
    Description,  // the description, on the label's line and under it
    Paragraph,    // the instructions and the second copyright part
};

// A gathered line is closed once it has this many characters.
constexpr std::size_t closingLength(FlushTest test)
{
    return test == FlushTest::Description ? layout::kDescriptionLineLength
                                          : layout::kParagraphLineLength;
}

// Appends `text` (Windows-1252 bytes) to `out` as wrapped lines, each ended by CR LF; lines
// after the first start with `prefix`. Lengths count bytes, one per character. Throws
// Failure when the scratch file cannot be written or read.
void WriteWrappedParagraph(std::string_view text, FlushTest test, std::string_view prefix,
                           std::string& out, const ScratchFile& scratch);

}  // namespace quillwright
