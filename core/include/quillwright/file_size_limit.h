// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace quillwright {

// A mission information file is a few kilobytes. Anything larger than this is refused unread,
// and saving looks no further into an existing file: at this size every file opens in the
// window at once, in about twice its size of memory.
inline constexpr std::size_t kMaxMissionFileSize = std::size_t{1} << 20;

}  // namespace quillwright
