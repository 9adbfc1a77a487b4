// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillwright {

// Paths travel as UTF-8 and reach the system in its own encoding (UTF-16 on Windows), never
// narrowed to a code page.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8(const std::filesystem::path& path);

// Longer paths are shown with their middle cut out, so that a message box still fits the
// screen; the start (where it is) and the end (the file's name) stay.
inline constexpr std::size_t kShownPathLength = 120;

// `text` (UTF-8) cut in the middle to at most `limit` characters, the cut marked with "...";
// a cut never splits a character.
std::string elideMiddle(std::string_view text, std::size_t limit = kShownPathLength);

// A path as messages show it: in double quotes, a long one elided in the middle.
std::string shownPath(const std::filesystem::path& path);

}  // namespace quillwright
