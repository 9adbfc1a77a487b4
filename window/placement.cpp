// SPDX-License-Identifier: MIT
#include "placement.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace quillwright::window {

QPoint placeInside(const QRect& available, const QSize& frame)
{
    const int left = available.left() + (available.width() - frame.width()) / 2;
    const int top = available.top() + (available.height() - frame.height()) / 2;
    return {std::max(left, available.left()), std::max(top, available.top())};
}

namespace {

// Before the window is first shown the desktop has not framed it: a guess of a title bar and
// thin borders stands in.
QSize frameSize(const QWidget* window)
{
    QSize frame = window->frameGeometry().size();
    if (frame == window->size())
        frame += QSize(2, 30);
    return frame;
}

// Keeps the widget that takes the focus by a key in view. The scroll area follows the Tab key by
// itself, but not the keys that give the focus otherwise: Ctrl+Tab put it on the tab strip,
// which stayed scrolled out of sight when the page had been scrolled down to a field low on it.
// A click needs no help: what was clicked is in view, and jumping away from it would surprise.
class FocusFollower : public QObject {
public:
    explicit FocusFollower(QScrollArea* area) : QObject(area), m_area(area)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::ActiveWindowFocusReason)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (m_area->widget() && m_area->widget()->isAncestorOf(widget))
            m_area->ensureWidgetVisible(widget);
        return false;
    }

private:
    QScrollArea* m_area;
};

}  // namespace

void scrollIfTooLarge(QMainWindow* window, const QRect& available)
{
    const QSize border = frameSize(window) - window->size();
    const QSize room = available.size() - border;
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("pageScroller"));
    area->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own in the Tab order; it scrolls to each control the focus reaches.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(window->takeCentralWidget());
    window->setCentralWidget(area);
    new FocusFollower(area);
    // Room for the scroll bar across the other way, where the screen has it, so that a window
    // too tall only scrolls up and down.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    QSize wanted = size;
    if (size.height() > room.height())
        wanted.rwidth() += bar;
    if (size.width() > room.width())
        wanted.rheight() += bar;
    window->setFixedSize(wanted.boundedTo(room));
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // A window moves by its frame's corner, so a guessed frame only shifts the centre by half
    // a title bar.
    window->move(placeInside(screen->availableGeometry(), frameSize(window)));
}

}  // namespace quillwright::window
