// SPDX-License-Identifier: MIT
#pragma once

// The texts the form starts with and the writer fills in: the game's name, the placeholders, the
// two choices, the long defaults and the fixed third copyright part.

#include <array>
#include <string_view>

#include "quillwright/fields.h"

namespace quillwright {

inline constexpr std::string_view kGameName = "Gloamreach: The Sablemark";
inline constexpr std::string_view kNotEntered = "Not Entered";
inline constexpr std::string_view kNotApplicable = "n/a";
inline constexpr std::string_view kChoiceNo = "No";
inline constexpr std::string_view kChoiceYes = "Yes";
// The two long defaults start-up puts into the instructions and the second copyright part.
inline constexpr std::string_view kInstructionsDefault =
    "(Instructions in how to run this mission. Files should be set up in "
    "the zip to make this as simple as possible. You should not have "
    "to tell the user where to place each file. Specify if Quorix is "
    "needed to run the mission.)";

inline constexpr std::string_view kCopyrightDefault =
    "(example copyright info:) Distribution of this level is allowed as long "
    "as it is free and the package is kept intact. You may not include this "
    "level to any map pack without my permission. No one may edit and "
    "re-distribute this mission without my express permission. (Note that "
    "this part is up to you, just make it clear)";

// The third copyright part: fixed, never editable, with its own line breaks.
inline constexpr std::string_view kCopyrightPart3 =
    "This level was not made and is not supported by Corvalin Studios or Pemberine \r\n"
    "Interactive.\r\n";

// The order in which start-up fills the drop-down lists.
inline constexpr std::array<std::string_view, 9> kDropDownFillOrder = {
    Field("cboGenBriefing").name(),    Field("cboPlaDifficulty").name(),
    Field("cboPlaEquipStore").name(),  Field("cboPlaMap").name(),
    Field("cboPlaAutomap").name(),     Field("cboPlaMultLanguage").name(),
    Field("cboPlaNewGraphics").name(), Field("cboPlaNewSounds").name(),
    Field("cboPlaBriefing").name(),
};

}  // namespace quillwright
