// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMainWindow;
class QWidget;

namespace quillwright::window {

// Where a window of `frame` size (title bar and borders included) goes: centred on the
// available area, but never with its top or left edge outside it, so that a window larger than
// the screen still shows its title bar and menus.
QPoint placeInside(const QRect& available, const QSize& frame);

// Where a fixed-size window is larger than the `available` area, puts its central widget in a
// scroll area and shrinks the window to fit, so that every part of it can still be reached.
// A window that fits is left exactly as it is.
void scrollIfTooLarge(QMainWindow* window, const QRect& available);

// Centres a top-level window on its screen's available area, by the rule above.
void centreOnScreen(QWidget* window);

}  // namespace quillwright::window
