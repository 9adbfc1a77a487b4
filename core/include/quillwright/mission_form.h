// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quillwright/fields.h"

namespace quillwright {

enum class ControlKind { TextBox, DropDown };

// Texts are UTF-8; a multi-line text keeps its line breaks as CR LF, and a one-line text has
// none (see asOneLine).
struct ControlState {
    std::string name;
    ControlKind kind = ControlKind::TextBox;
    std::string text;
    bool enabled = true;
    bool multiLine = false;
    std::vector<std::string> items;
    std::int16_t listIndex = -1;
};

// A single-line box or a drop-down's edit part: it shows one line, and its value is written as
// one line of the file.
inline bool holdsOneLine(const ControlState& state)
{
    return state.kind == ControlKind::DropDown || !state.multiLine;
}

// The text as a one-line box holds it. A pasted line usually brings its line break along, and a
// one-line box cannot show one: the line breaks at either end are dropped, and each one inside
// becomes a space, so that nothing typed is lost and words do not run together. A line break
// is CR LF, LF or CR, or one of the other characters that end a line (vertical tab, form feed,
// next line, line and paragraph separator); tabs and all other characters stay. Where
// `position` is given, it is a byte offset into `text` (a cursor) and is moved to the same
// place in the result.
std::string asOneLine(std::string_view text, std::size_t* position = nullptr);

// The content of every input control of the wizard, in page order, addressed through the
// field registry (a name looked up at run time that is not there throws std::out_of_range).
class MissionForm {
public:
    using Listener = std::function<void(const ControlState&)>;

    MissionForm();

    const std::vector<ControlState>& controls() const { return m_controls; }
    const ControlState& control(Field field) const { return m_controls[field.index()]; }

    const std::string& text(Field field) const { return control(field).text; }
    // A one-line control takes the text asOneLine, whichever way it came: typed, pasted, set
    // by an assistive tool, brought back from a draft or read from a file.
    void setText(Field field, std::string text);

    bool enabled(Field field) const { return control(field).enabled; }
    void setEnabled(Field field, bool enabled);

    // Adding an item chooses none: listIndex stays as it was.
    void addItem(Field field, std::string item, int position);
    std::int16_t listIndex(Field field) const { return control(field).listIndex; }
    // Choosing an item from the list; the drop-down's text becomes that item.
    void chooseItem(Field field, std::int16_t index);

    // Called after every change, before the operation that made it returns. Setting a value
    // equal to the current one is no change and calls nobody.
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

private:
    ControlState& mutableControl(Field field) { return m_controls[field.index()]; }
    void notify(const ControlState& state) const;

    std::vector<ControlState> m_controls;
    std::vector<Listener> m_listeners;
};

// Where the file goes until the user names another: Mission-Info.txt in the default folder
// (output_path.h), the user's Documents on Windows and the home folder elsewhere.
std::string defaultOutputPath();

// The start-up values besides the dates: "No" and "Yes" into each list (choosing none), then
// the two long defaults.
void fillListsAndDefaults(MissionForm& form);

// What choosing an item from `dropDown`'s list does beyond its text: the difficulty list
// enables its info box on "Yes" and disables it on "No"; the briefing list does the same to the
// size and then the length. Other lists, and any other position, change nothing more.
void followChoice(MissionForm& form, Field dropDown);

}  // namespace quillwright
