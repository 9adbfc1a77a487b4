// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "quillwright/fields.h"

// The fixed lines of the mission information file, shared by the writer and the reader.
namespace quillwright::layout {

inline constexpr std::string_view kDivider =
    "===================================================================================";
static_assert(kDivider.size() == 83);

inline constexpr std::string_view kPlayingTitle = "* Playing Information *";
inline constexpr std::string_view kConstructionTitle = "* Construction *";
inline constexpr std::string_view kLoadingTitle = "* Loading Information *";
inline constexpr std::string_view kCopyrightTitle = "* Copyright Information *";
inline constexpr std::string_view kClosingLine =
    "      (This text file was created with the Quillwright)";

// Lines after the first of the description start under its first character, past the label.
inline constexpr std::array<char, kLabelWidth> kContinuationSpaces = [] {
    std::array<char, kLabelWidth> spaces{};
    spaces.fill(' ');
    return spaces;
}();
inline constexpr std::string_view kContinuation(kContinuationSpaces.data(),
                                                kContinuationSpaces.size());

// A wrapped line is closed once it has this many characters (counted before up to
// kMostSpacesDropped leading spaces are taken off it).
inline constexpr std::size_t kDescriptionLineLength = 51;
inline constexpr std::size_t kParagraphLineLength = 74;
inline constexpr std::size_t kMostSpacesDropped = 6;

}  // namespace quillwright::layout
