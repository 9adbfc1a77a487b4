// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

#include "quillwright/mission_form.h"

class QWidget;

namespace quillwright::window {

// View to model: the user's own edits of `widget` become the text of its control. `chosen`
// runs after the user has chosen an item from a drop-down's list, never after typing.
void connectEdits(QWidget* widget, MissionForm& form,
                  std::function<void(std::string_view name)> chosen);

// Model to view: makes `widget` show `state`, leaving alone what it already shows.
void showState(QWidget* widget, const ControlState& state);

}  // namespace quillwright::window
