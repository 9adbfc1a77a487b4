// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillwright {

enum class ControlKind { TextBox, DropDown };

// Texts are UTF-8; a multi-line text keeps its line breaks as CR LF.
struct ControlState {
    std::string name;
    ControlKind kind = ControlKind::TextBox;
    std::string text;
    bool enabled = true;
    bool multiLine = false;
    std::vector<std::string> items;
    std::int16_t listIndex = -1;
};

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

// The order in which start-up fills the drop-down lists.
inline constexpr std::array<std::string_view, 9> kDropDownFillOrder = {
    "cboGenBriefing",    "cboPlaDifficulty", "cboPlaEquipStore",
    "cboPlaMap",         "cboPlaAutomap",    "cboPlaMultLanguage",
    "cboPlaNewGraphics", "cboPlaNewSounds",  "cboPlaBriefing",
};

// The content of every input control of the wizard, keyed by control name, in page order.
// Names are fixed by the window's design: an unknown name is a programming error and throws
// std::out_of_range.
class MissionForm {
public:
    using Listener = std::function<void(const ControlState&)>;

    MissionForm();

    const std::vector<ControlState>& controls() const { return m_controls; }
    const ControlState& control(std::string_view name) const;

    const std::string& text(std::string_view name) const { return control(name).text; }
    void setText(std::string_view name, std::string text);

    bool enabled(std::string_view name) const { return control(name).enabled; }
    void setEnabled(std::string_view name, bool enabled);

    // Adding an item chooses none: listIndex stays as it was.
    void addItem(std::string_view name, std::string item, int position);
    std::int16_t listIndex(std::string_view name) const { return control(name).listIndex; }
    // Choosing an item from the list; the drop-down's text becomes that item.
    void chooseItem(std::string_view name, std::int16_t index);

    // Called after every change, before the operation that made it returns. Setting a value
    // equal to the current one is no change and calls nobody.
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

private:
    ControlState& mutableControl(std::string_view name);
    void notify(const ControlState& state) const;

    std::vector<ControlState> m_controls;
    std::vector<Listener> m_listeners;
};

// The start-up values besides the dates: "No" and "Yes" into each list (choosing none), then
// the two long defaults.
void fillListsAndDefaults(MissionForm& form);

}  // namespace quillwright
