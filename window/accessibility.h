// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>

class QAccessibleInterface;
class QLabel;
class QWidget;

namespace quillwright::window {

// Makes screen readers see the window as a user does: a drop-down is named by its caption
// (on some desktops Qt names it after its current answer instead), page frames and dialogs
// leave decorative rules out of their children. Safe to call more than once.
void installAccessibleInterfaces();

// A widget whose decorative rules stay out of what a screen reader lists among its children.
QAccessibleInterface* undecoratedInterface(QWidget* widget, QAccessible::Role role);

// Ties an input to its caption (the label that names it) and, if there is one, its hint (the
// label that says what to enter).
void labelInput(QWidget* input, QLabel* caption, QLabel* hint);

}  // namespace quillwright::window
