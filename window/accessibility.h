// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>

class QAccessibleInterface;
class QLabel;
class QString;
class QTabBar;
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

// Tells screen readers that the page list now names another page: its name is the selected
// tab's caption, and without the event a reader coming back to it says the old one.
void announcePageChange(QTabBar* pages);

// Says `outcome` to a screen reader user at `source` (the control the user acted on): it
// becomes the control's description, whose change readers announce on the focused control.
void announceOutcome(QWidget* source, const QString& outcome);

}  // namespace quillwright::window
