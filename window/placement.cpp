// SPDX-License-Identifier: MIT
#include "placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillwright::window {

QPoint placeInside(const QRect& available, const QSize& frame)
{
    const int left = available.left() + (available.width() - frame.width()) / 2;
    const int top = available.top() + (available.height() - frame.height()) / 2;
    return {std::max(left, available.left()), std::max(top, available.top())};
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // Before the window is first shown the desktop has not framed it; a window moves by its
    // frame's corner, so the guess only shifts the centre by half a title bar.
    QSize frame = window->frameGeometry().size();
    if (frame == window->size())
        frame += QSize(2, 30);
    window->move(placeInside(screen->availableGeometry(), frame));
}

}  // namespace quillwright::window
