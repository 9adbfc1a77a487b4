// SPDX-License-Identifier: MIT
#include "input_widgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <string>

#include "colours.h"
#include "quillwright/mission_form.h"

namespace quillwright::window {

namespace {

// Two pixels of the highlight colour just inside `rect`: plain enough to read at a glance,
// and the same on every kind of input.
void paintFocusRing(QWidget* widget, const QRect& rect)
{
    QPainter painter(widget);
    const QColor colour = widget->palette().color(QPalette::Highlight);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), colour);
    painter.fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), colour);
}

// A multi-line box draws its own one-pixel frame over what the style drew, with a pixel of
// the box's base colour inside it that its text area stays clear of. The style's frame sits
// on half pixels, and at fractional scales the text area covered its top and bottom lines.
void paintBoxFrame(QAbstractScrollArea* box)
{
    QPainter painter(box);
    const QPalette& palette = box->palette();
    painter.fillRect(box->rect().adjusted(1, 1, -1, -1), palette.color(QPalette::Base));
    // Filled, not stroked: a stroke straddles the edge and at 1.5x half of it was clipped.
    const QColor line = palette.color(QPalette::Window).darker(isDarkPalette(palette) ? 60 : 150);
    const QRect r = box->rect();
    painter.fillRect(QRect(0, 0, r.width(), 1), line);
    painter.fillRect(QRect(0, r.height() - 1, r.width(), 1), line);
    painter.fillRect(QRect(0, 0, 1, r.height()), line);
    painter.fillRect(QRect(r.width() - 1, 0, 1, r.height()), line);
    painter.end();
    if (box->hasFocus())
        paintFocusRing(box, box->rect());
}

// One empty completer, lent to each drop-down's edit part while the box takes the edit over.
QCompleter* standInCompleter()
{
    static QPointer<QCompleter> standIn;
    if (!standIn)
        standIn = new QCompleter(QCoreApplication::instance());
    return standIn;
}

}  // namespace

void PageFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const EtchedRule rule = etchedRule(palette());
    const int lineTop = metrics.height() / 2;
    const QRect box(0, lineTop, width() - 2, height() - lineTop - 2);
    painter.setPen(rule.light);
    painter.drawRect(box.translated(1, 1));
    painter.setPen(rule.shadow);
    painter.drawRect(box);

    // The caption interrupts the line, on the window's own background.
    const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

// A horizontal rule fills its whole box in the line colour. The style strokes a line through
// the box's middle instead, and at 1.5x, where the box starts half a device pixel down, that
// stroke fell just outside it and the rule vanished.
void Rule::paintEvent(QPaintEvent* event)
{
    if (frameShape() != QFrame::HLine) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// `text` by the form's one-line rule, and `pos` (a place in it) moved along with it.
QString joinedLines(const QString& text, int& pos)
{
    std::size_t cursor = static_cast<std::size_t>(text.left(pos).toUtf8().size());
    const std::string oneLine = asOneLine(text.toStdString(), &cursor);
    pos = static_cast<int>(QString::fromUtf8(oneLine.data(), qsizetype(cursor)).size());
    return QString::fromStdString(oneLine);
}

// The box's undo history runs edits of one kind together into a single step until the cursor
// moves. Moving it away and back, the selection restored, ends the step there, as the box's
// own paste does before and after it inserts.
void endUndoStep(QLineEdit* box)
{
    const int length = int(box->text().size());
    if (length == 0)
        return;
    const int cursor = box->cursorPosition();
    const int start = box->selectionStart();
    const int end = box->selectionEnd();
    box->setCursorPosition(cursor == 0 ? length : 0);
    box->setCursorPosition(cursor);
    if (start >= 0 && end > start) {
        if (cursor == start)
            box->setSelection(end, start - end);
        else
            box->setSelection(start, end - start);
    }
}

void refuse(QLineEdit* box, const QString& why)
{
    QApplication::beep();
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box);
}

}  // namespace

QAction* pasteAction(const QMenu* menu)
{
    // Named from Qt 6.5 on; before that known by its text alone.
    const QString text = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    }
    return nullptr;
}

namespace {

QString tooLong()
{
    return QCoreApplication::translate("OneLineValidator",
                                       "Not pasted: this box holds at most %L1 characters.")
        .arg(OneLineValidator::kMaxOneLineLength);
}

}  // namespace

OneLineValidator::OneLineValidator(QLineEdit* box) : QValidator(box), m_box(box)
{
    box->installEventFilter(this);
}

QValidator::State OneLineValidator::validate(QString& input, int& pos) const
{
    if (std::any_of(input.cbegin(), input.cend(), isLineBreak))
        input = joinedLines(input, pos);
    // The box turns back an edit that makes its text invalid; a longer text set from outside
    // (a file, a draft) stays as it is, so that the box still shows what the form holds.
    return input.size() > kMaxOneLineLength ? Invalid : Acceptable;
}

bool OneLineValidator::paste(QClipboard::Mode mode)
{
    const QString clip = QGuiApplication::clipboard()->text(mode);
    const bool hasBreak = std::any_of(clip.cbegin(), clip.cend(), isLineBreak);
    const QString text = m_box->text();
    const int start = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
    const int end = m_box->hasSelectedText() ? m_box->selectionEnd() : start;
    if (!hasBreak && text.size() - (end - start) + clip.size() <= kMaxOneLineLength)
        return false;
    // Joined as part of the whole line, so that a break at either end of the paste becomes a
    // space or is dropped just as it would be in the line.
    const QString before = text.left(start);
    const QString after = text.mid(end);
    int pos = 0;
    const QString line = joinedLines(before + clip + after, pos);
    if (line.size() > kMaxOneLineLength) {
        refuse(m_box, tooLong());
        return true;
    }
    QString inserted = line.mid(before.size(), line.size() - before.size() - after.size());
    // Text that does not survive the way through UTF-8 unchanged (a lone surrogate) would
    // shift the parts; the paste is then joined on its own.
    if (!line.startsWith(before) || !line.endsWith(after))
        inserted = joinedLines(clip, pos);
    if (inserted.isEmpty() && !m_box->hasSelectedText())
        return true;
    endUndoStep(m_box);
    m_box->insert(inserted);
    endUndoStep(m_box);
    return true;
}

bool OneLineValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || m_box->isReadOnly())
        return QValidator::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Paste))
            break;
        // Ctrl+Shift+Insert pastes the selection where the desktop keeps one.
        const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                               key->key() == Qt::Key_Insert &&
                               key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        return paste(selection ? QClipboard::Selection : QClipboard::Clipboard);
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where the desktop keeps one; the press has
        // already put the cursor where it was clicked.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            break;
        m_box->deselect();
        if (paste(QClipboard::Selection))
            return true;
        break;
    }
    case QEvent::ContextMenu: {
        // The box's own menu, with its Paste going the same way as the keys'.
        QMenu* menu = m_box->createStandardContextMenu();
        if (!menu)
            break;
        if (QAction* action = pasteAction(menu)) {
            QObject::disconnect(action, &QAction::triggered, m_box, nullptr);
            QObject::connect(action, &QAction::triggered, m_box, [this] {
                if (!paste(QClipboard::Clipboard))
                    m_box->paste();
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!data || !data->hasText())
            break;
        int pos = 0;
        if (joinedLines(m_box->text() + data->text(), pos).size() > kMaxOneLineLength) {
            refuse(m_box,
                   QCoreApplication::translate(
                       "OneLineValidator", "Not dropped: this box holds at most %L1 characters.")
                       .arg(kMaxOneLineLength));
            drop->ignore();
            return true;
        }
        break;
    }
    default: break;
    }
    return QValidator::eventFilter(watched, event);
}

void ChoiceEdit::focusOutEvent(QFocusEvent* event)
{
    const QSignalBlocker quiet(this);
    QLineEdit::focusOutEvent(event);
}

void ChoiceEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QSignalBlocker quiet(this);
        QLineEdit::keyPressEvent(event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    // A line edit of its own makes the box editable. setEditable(true) would also build the
    // list's popup window at once, the costliest part of starting the program; the list is
    // only needed when the user opens it.
    auto* edit = new ChoiceEdit(this);
    // Handing over an edit without a completer makes QComboBox build one over its list, a
    // sizeable part of start-up; an empty one stands in until it is removed below.
    edit->setCompleter(standInCompleter());
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: the text is exactly what the user types.
    setCompleter(nullptr);
    // Tab and click give the focus as before, the wheel no longer does: QComboBox's own
    // policy took the focus on a wheel event before the box saw it, so the focus test in
    // wheelEvent let a wheel merely passing over the box change it.
    setFocusPolicy(Qt::StrongFocus);
}

void ChoiceBox::showPopup()
{
    QComboBox::showPopup();
    m_listOpen = true;
    // The box shows typed text with no item chosen; the list opens on the item it names, so
    // that Enter takes what the box already says.
    const int match = findText(currentText(), Qt::MatchFixedString);
    if (match >= 0)
        view()->setCurrentIndex(model()->index(match, modelColumn()));
}

void ChoiceBox::hidePopup()
{
    m_listOpen = false;
    QComboBox::hidePopup();
}

// A wheel turned while scrolling past the page must not change an answer on the way.
// Unhandled, the event goes on to the page, as over any other place that does not scroll.
void ChoiceBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setViewportMargins(1, 1, 1, 1);
    // Text starts near the top, as in a single-line box, so its first line shares the row.
    document()->setDocumentMargin(1);
}

int MultiLineBox::firstLineTop() const
{
    return frameWidth() + viewportMargins().top() + qRound(document()->documentMargin());
}

// The scroll area paints its frame from event(), not from a virtual paintEvent, so the ring
// goes on after it there.
bool MultiLineBox::event(QEvent* event)
{
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint)
        paintBoxFrame(this);
    return handled;
}

PreviewBox::PreviewBox(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setViewportMargins(1, 1, 1, 1);
}

// The document takes the widget's font when it changes, and lays itself out in it: for a box
// on a page that is not shown at start, that loaded a second face before the window appeared.
// Until the box is first shown the widget keeps the font and the document waits for it.
void PreviewBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !m_shown) {
        m_fontWaiting = true;
        QAbstractScrollArea::changeEvent(event);
        return;
    }
    QTextEdit::changeEvent(event);
}

void PreviewBox::showEvent(QShowEvent* event)
{
    m_shown = true;
    if (m_fontWaiting) {
        m_fontWaiting = false;
        document()->setDefaultFont(font());
    }
    QTextEdit::showEvent(event);
}

bool PreviewBox::event(QEvent* event)
{
    const bool handled = QTextEdit::event(event);
    if (event->type() == QEvent::Paint)
        paintBoxFrame(this);
    return handled;
}

void CommandButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (hasFocus())
        paintFocusRing(this, rect().adjusted(3, 3, -3, -3));
}

}  // namespace quillwright::window
