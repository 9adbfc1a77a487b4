// SPDX-License-Identifier: MIT
#pragma once

// The widgets the pages are built from, where the stock ones fall short of the design: frames
// with their caption on the frame line, a visible focus frame on multi-line boxes, the preview
// and buttons, drop-downs that only choose when the user picks from the list, and rules that a
// screen reader need not announce.

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QValidator>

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
class OneLineValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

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
