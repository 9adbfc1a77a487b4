// SPDX-License-Identifier: MIT
#include "quillwright/mission_form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quillwright {

namespace {

ControlState textBox(std::string name, std::string text = {}, bool enabled = true,
                     bool multiLine = false)
{
    ControlState s;
    s.name = std::move(name);
    s.text = std::move(text);
    s.enabled = enabled;
    s.multiLine = multiLine;
    return s;
}

ControlState dropDown(std::string name)
{
    ControlState s;
    s.name = std::move(name);
    s.kind = ControlKind::DropDown;
    s.text = std::string(kChoiceNo);
    return s;
}

constexpr bool kDisabled = false;
constexpr bool kMultiLine = true;

}  // namespace

// Values that start-up fills in (dates, the two long defaults, the lists) start empty here.
MissionForm::MissionForm()
    : m_controls{
          textBox("txtGenDate"),
          textBox("txtGenAuthor"),
          textBox("txtGenContact"),
          textBox("txtGenHomepage"),
          textBox("txtGenReleaseDate"),
          textBox("txtGenDescription", {}, true, kMultiLine),
          dropDown("cboGenBriefing"),
          textBox("txtPlaGame", std::string(kGameName), kDisabled),
          textBox("txtPlaLevelName"),
          textBox("txtPlaFileName"),
          dropDown("cboPlaDifficulty"),
          textBox("txtPlaDiffInfo", "(Names of Difficulty Levels, if applicable)", kDisabled),
          dropDown("cboPlaEquipStore"),
          dropDown("cboPlaMap"),
          dropDown("cboPlaAutomap"),
          dropDown("cboPlaNewGraphics"),
          dropDown("cboPlaNewSounds"),
          dropDown("cboPlaMultLanguage"),
          dropDown("cboPlaBriefing"),
          textBox("txtPlaFileSize", "(size)", kDisabled),
          textBox("txtPlaLength", "(length)", kDisabled),
          textBox("txtLoaBase"),
          textBox("txtLoaBuildTime"),
          textBox("txtLoaInstructions", {}, true, kMultiLine),
          textBox("txtCopPart1", "This level is \u00A9 by (your name & date) "),
          textBox("txtCopPart2", {}, true, kMultiLine),
          textBox("txtCopPart3",
                  "This level was not made and is not supported by Corvalin Studios or "
                  "Pemberine \r\nInteractive.\r\n",
                  kDisabled, kMultiLine),
          textBox("txtCreOutputFile", "C:\\Mission-Info.txt"),
      }
{}

const ControlState& MissionForm::control(std::string_view name) const
{
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [name](const ControlState& s) { return s.name == name; });
    if (it == m_controls.end())
        throw std::out_of_range("no control named " + std::string(name));
    return *it;
}

ControlState& MissionForm::mutableControl(std::string_view name)
{
    return const_cast<ControlState&>(std::as_const(*this).control(name));
}

void MissionForm::setText(std::string_view name, std::string text)
{
    ControlState& s = mutableControl(name);
    if (s.text == text)
        return;
    s.text = std::move(text);
    notify(s);
}

void MissionForm::setEnabled(std::string_view name, bool enabled)
{
    ControlState& s = mutableControl(name);
    if (s.enabled == enabled)
        return;
    s.enabled = enabled;
    notify(s);
}

void MissionForm::addItem(std::string_view name, std::string item, int position)
{
    ControlState& s = mutableControl(name);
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

void MissionForm::chooseItem(std::string_view name, std::int16_t index)
{
    ControlState& s = mutableControl(name);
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
    for (std::string_view name : kDropDownFillOrder) {
        form.addItem(name, std::string(kChoiceNo), 0);
        form.addItem(name, std::string(kChoiceYes), 1);
    }
    form.setText("txtLoaInstructions", std::string(kInstructionsDefault));
    form.setText("txtCopPart2", std::string(kCopyrightDefault));
}

void MissionForm::notify(const ControlState& state) const
{
    for (const Listener& listener : m_listeners)
        listener(state);
}

}  // namespace quillwright
