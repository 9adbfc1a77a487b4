// SPDX-License-Identifier: MIT
#include "quillwright/mission_form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "quillwright/error.h"
#include "quillwright/output_path.h"
#include "quillwright/paths.h"
#include "quillwright/start_texts.h"

namespace quillwright {

namespace {

// Start-up values that differ from a control's default (empty and enabled; "No" for a
// drop-down). Values start-up fills in (dates, the two long defaults, the lists) start empty.
struct StartValue {
    Field field;
    std::string_view text;
    // False makes the control start disabled; enabling is later governed by followChoice.
    bool enabled;
};

// Each entry overwrites the default the constructor has just set, so every field may appear here
// only once.
constexpr StartValue kStartValues[] = {
    {"txtPlaGame", kGameName, false},
    {"txtPlaDiffInfo", "(Names of Difficulty Levels, if applicable)", false},
    {"txtPlaFileSize", "(size)", false},
    {"txtPlaLength", "(length)", false},
    {"txtCopPart1", "This level is \u00A9 by (your name & date) ", true},
    {"txtCopPart3", kCopyrightPart3, false},
};

// The length of the line break that starts at `at`, or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t at)
{
    // CR LF counts as one break of two bytes, while CR, LF, VT and FF count one byte each; NEL, LS
    // and PS are matched in their UTF-8 forms of two, three and three bytes. For example, "a\r\nb"
    // at 1 gives 2.
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\r\n"))
        return 2;
    if (rest.starts_with('\r') || rest.starts_with('\n') || rest.starts_with('\v') ||
        rest.starts_with('\f'))
        return 1;
    if (rest.starts_with("\u0085"))
        return 2;
    if (rest.starts_with("\u2028") || rest.starts_with("\u2029"))
        return 3;
    return 0;
}

}  // namespace

// Leading breaks are skipped, each inner break becomes one space and trailing breaks are cut off.
// For example, "\nab\r\ncd\n" gives "ab " then "ab cd", with end 5, and then "ab cd " is cut back
// to "ab cd".
std::string asOneLine(std::string_view text, std::size_t* position)
{
    std::size_t at = 0;
    while (const std::size_t length = lineBreakAt(text, at))
        at += length;
    const std::size_t cursor = position ? *position : 0;
    std::optional<std::size_t> movedCursor;
    std::string out;
    out.reserve(text.size() - at);
    // The end of the last character that is not a line break: what follows it is dropped.
    std::size_t end = 0;
    while (at < text.size()) {
        // The cursor is mapped the first time the scan reaches or passes its byte, so a cursor
        // inside the leading breaks lands at 0.
        if (!movedCursor && cursor <= at)
            movedCursor = out.size();
        if (const std::size_t length = lineBreakAt(text, at)) {
            out += ' ';
            // A cursor between the CR and the LF goes after the space that stands for both.
            if (!movedCursor && cursor < at + length)
                movedCursor = out.size();
            at += length;
            continue;
        }
        out += text[at++];
        end = out.size();
    }
    out.resize(end);
    // A cursor in the dropped tail, or beyond the text, ends up at the end of the kept text.
    if (position)
        *position = std::min(movedCursor.value_or(end), end);
    return out;
}

std::string defaultOutputPath() { return utf8(defaultOutputFolder() / "Mission-Info.txt"); }

// The order of kFieldTable fixes the order of the controls. Drop-downs start with the text "No"
// and no items; lists and long defaults arrive later through fillListsAndDefaults.
MissionForm::MissionForm()
{
    m_controls.reserve(kFieldCount);
    for (const FieldInfo& info : kFieldTable) {
        ControlState s;
        s.name = std::string(info.name);
        s.kind = info.kind == FieldKind::DropDown ? ControlKind::DropDown : ControlKind::TextBox;
        s.multiLine = info.kind == FieldKind::MultiLine;
        if (s.kind == ControlKind::DropDown)
            s.text = std::string(kChoiceNo);
        m_controls.push_back(std::move(s));
    }
    for (const StartValue& start : kStartValues) {
        ControlState& s = mutableControl(start.field);
        s.text = std::string(start.text);
        s.enabled = start.enabled;
    }
    mutableControl("txtCreOutputFile").text = defaultOutputPath();
}

// One-line boxes are flattened first, so the equality test compares the flattened text; an
// unchanged text sends no notice.
void MissionForm::setText(Field field, std::string text)
{
    ControlState& s = mutableControl(field);
    if (holdsOneLine(s))
        text = asOneLine(text);
    if (s.text == text)
        return;
    s.text = std::move(text);
    notify(s);
}

void MissionForm::setEnabled(Field field, bool enabled)
{
    ControlState& s = mutableControl(field);
    if (s.enabled == enabled)
        return;
    s.enabled = enabled;
    notify(s);
}

void MissionForm::addItem(Field field, std::string item, int position)
{
    ControlState& s = mutableControl(field);
    if (s.kind != ControlKind::DropDown)
        throw std::invalid_argument(s.name + " has no list");
    if (position < 0 || position > static_cast<int>(s.items.size()))
        throw std::out_of_range("list position out of range for " + s.name);
    s.items.insert(s.items.begin() + position, std::move(item));
    // An item inserted before the chosen one moves the choice along with it.
    if (s.listIndex >= position)
        ++s.listIndex;
    notify(s);
}

// An index of -1 clears the choice but keeps the current text; a valid index copies that item's
// text. Nothing is sent when neither the index nor the text changes.
void MissionForm::chooseItem(Field field, std::int16_t index)
{
    ControlState& s = mutableControl(field);
    if (index < -1 || index >= static_cast<int>(s.items.size()))
        throw std::out_of_range("list index out of range for " + s.name);
    const std::string newText = index >= 0 ? s.items[static_cast<std::size_t>(index)] : s.text;
    if (s.listIndex == index && s.text == newText)
        return;
    s.listIndex = index;
    s.text = newText;
    notify(s);
}

void fillListsAndDefaults(MissionForm& form)
{
    // Inserting "No" at 0 and then "Yes" at 1 gives every drop-down the list No, Yes, so index 0
    // means No and index 1 means Yes.
    for (std::string_view name : kDropDownFillOrder) {
        form.addItem(name, std::string(kChoiceNo), 0);
        form.addItem(name, std::string(kChoiceYes), 1);
    }
    form.setText("txtLoaInstructions", std::string(kInstructionsDefault));
    form.setText("txtCopPart2", std::string(kCopyrightDefault));
}

// Only the indices 0 and 1 act. "Yes" on difficulty enables its info box, and "Yes" on briefing
// enables the length and size boxes; any other drop-down changes nothing.
void followChoice(MissionForm& form, Field dropDown)
{
    const int index = form.listIndex(dropDown);
    if (index != 0 && index != 1)
        return;
    if (dropDown == Field("cboPlaDifficulty")) {
        form.setEnabled("txtPlaDiffInfo", index == 1);
    } else if (dropDown == Field("cboPlaBriefing")) {
        form.setEnabled("txtPlaFileSize", index == 1);
        form.setEnabled("txtPlaLength", index == 1);
    }
}

// Listeners run synchronously, in the order they are held, with the already updated state.
void MissionForm::notify(const ControlState& state) const
{
    for (const Listener& listener : m_listeners)
        listener(state);
}

}  // namespace quillwright
