// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace quillwright {

// A mission information file is a few kilobytes. Anything larger than this is refused unread,
// and saving looks no further into an existing file. The window lays out a paragraph box's
// whole text, at some 45 bytes a character: at this size the slowest file to show (a paragraph
// of one-character lines) still opens within a second of a small one.
inline constexpr std::size_t kMaxMissionFileSize = std::size_t{256} << 10;

}  // namespace quillwright
