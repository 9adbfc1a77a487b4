// SPDX-License-Identifier: MIT
#pragma once

// The widgets the pages are built from, where the stock ones fall short of the design: frames
// with their caption on the frame line, a visible focus frame on multi-line boxes, the preview
// and buttons, drop-downs that only choose when the user picks from the list, and rules that a
// screen reader need not announce.

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QValidator>

class QAction;
class QMenu;

namespace quillwright::window {

// A page frame: the caption sits on a visible etched line round the page.
class PageFrame : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A decorative rule. Screen readers are not told about it.
class Rule : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The edit part of a drop-down. On leaving it, or on Enter, QComboBox matches the typed text
// against the list and reports a match as a choice (activated), which would run the drop-down
// handlers for mere typing. Only picking from the list, by mouse or keys, is a choice here.
class ChoiceEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Keeps the text of a one-line box on one line by the form's rule (asOneLine) as it changes,
// whatever changes it: typing, paste, a drop, an input method, an assistive tool's set-text.
// The box then shows at once what the form will hold, the cursor staying in its place.
//
// A text the validator reshapes is set afresh, which empties the box's undo history; so a
// paste, the common road for a line break, is joined before it goes in and goes in as the
// box's own paste would, one step that one undo takes back. A box also holds no more than
// kMaxOneLineLength characters by its own edits: a paste past that is refused whole, said
// with a beep and a tip, and any other edit past it is turned back.
class OneLineValidator : public QValidator {
    Q_OBJECT

public:
    // Far more than any answer needs, and drawn without a stall. The box lays its whole line
    // out afresh at every paint, the cursor's blink included: this length takes about a
    // hundredth of a second a paint, 256 KiB a tenth, and a 5 MB paste kept the window busy
    // for as long as the box had the focus.
    static constexpr int kMaxOneLineLength = 32 * 1024;

    explicit OneLineValidator(QLineEdit* box);
    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the paste was the box's own business (no line break, within the length).
    bool paste(QClipboard::Mode mode);

    QLineEdit* m_box;
};

// The Paste entry of a one-line box's standard context menu.
QAction* pasteAction(const QMenu* menu);

// An editable drop-down whose answer the mouse wheel changes only once it has the focus, and
// whose list opens on the item that matches the typed text.
class ChoiceBox : public QComboBox {
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
    bool isListOpen() const { return m_listOpen; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_listOpen = false;
};

class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MultiLineBox(QWidget* parent = nullptr);
    // From the box's top edge to the top of its first line of text.
    int firstLineTop() const;

protected:
    bool event(QEvent* event) override;
};

class PreviewBox : public QTextEdit {
    Q_OBJECT

public:
    explicit PreviewBox(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    bool m_fontWaiting = false;
};

class CommandButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillwright::window
