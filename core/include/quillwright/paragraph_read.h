// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quillwright/paragraph_wrap.h"

namespace quillwright {

// Whether the lines still end as the wrapper left them, or an editor took the spaces off their
// ends.
enum class TrailingSpaces { Kept, Trimmed };

// A text that WriteWrappedParagraph writes as `lines` (Windows-1252, without line ends; the
// continuation prefix already taken off). Among the texts that do, the one with the fewest
// spaces and line breaks added. Lines the wrapper cannot have written (a file edited by hand)
// are joined with a space where they do not end with one.
// With the spaces trimmed, a line that the length test could have closed with the space it
// lost gets that space back; a shorter one ended where its author pressed Enter.
std::string ReadWrappedParagraph(std::span<const std::string_view> lines, FlushTest test,
                                 TrailingSpaces spaces = TrailingSpaces::Kept);

}  // namespace quillwright
