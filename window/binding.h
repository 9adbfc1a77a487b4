// SPDX-License-Identifier: MIT
#pragma once

#include "quillwright/fields.h"
#include "quillwright/mission_form.h"

class QObject;
class QWidget;

namespace quillwright::window {

// View to model: every change of the text `widget` shows becomes the text of `field`, however
// it came (typing, paste, undo, the accessibility interface), and an item chosen from a
// drop-down's list becomes its choice. The connections end when `context` is
// destroyed, which must happen before `form` goes.
void connectEdits(QWidget* widget, Field field, MissionForm& form, QObject* context);

// Model to view: makes `widget` show `state`, leaving alone what it already shows.
void showState(QWidget* widget, const ControlState& state);

}  // namespace quillwright::window
