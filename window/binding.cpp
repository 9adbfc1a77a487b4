// SPDX-License-Identifier: MIT
#include "binding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

namespace quillwright::window {

namespace {

// The form keeps CR LF line breaks; the edit box works with LF alone.
QString toWidgetText(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// toPlainText() would turn no-break spaces into spaces; the raw text keeps every character.
QString plainText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

std::string fromWidgetText(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

void showItems(QComboBox* box, const ControlState& state)
{
    QStringList items;
    for (const std::string& item : state.items)
        items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (items.mid(0, shown.size()) == shown) {
        // Items added at the end, as the lists are filled: the ones shown stay.
        box->addItems(items.mid(shown.size()));
    } else if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // Filling a list makes QComboBox choose its first item; the form says none is chosen.
    if (box->currentIndex() != state.listIndex)
        box->setCurrentIndex(state.listIndex);
    const QString text = QString::fromStdString(state.text);
    if (box->currentText() != text)
        box->setEditText(text);
}

}  // namespace

void connectEdits(QWidget* widget, Field field, MissionForm& form, QObject* context)
{
    // textChanged fires for every change of the shown text, whatever made it: typing, paste,
    // undo, an input method, or a screen reader or dictation tool setting it through the
    // accessibility interface. The form's own writes back come through showState, which
    // blocks the signals, so they never come round again as edits.
    const auto setText = [&form, field](const QString& text) {
        form.setText(field, text.toStdString());
    };
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(line, &QLineEdit::textChanged, context, setText);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(box, &QPlainTextEdit::textChanged, context, [&form, field, box] {
            form.setText(field, fromWidgetText(plainText(box)));
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textChanged, context,
                         [&form, field, combo](const QString& text) {
                             // A pick from the list sets the edit text after the box has
                             // moved to the item, and before it reports the pick (activated):
                             // the form takes the choice with it, so that showing the text
                             // does not move the box back to the form's older choice.
                             const int index = combo->currentIndex();
                             if (index >= 0 && combo->itemText(index) == text)
                                 form.chooseItem(field, static_cast<std::int16_t>(index));
                             else
                                 form.setText(field, text.toStdString());
                         });
        // activated stands for the user's pick alone; the drop-down handlers hang on it too.
        QObject::connect(combo, &QComboBox::activated, context, [&form, field](int index) {
            form.chooseItem(field, static_cast<std::int16_t>(index));
        });
    }
}

void showState(QWidget* widget, const ControlState& state)
{
    // Blocked, so that showing the form's value is not taken for the user's edit.
    const QSignalBlocker blocker(widget);
    if (widget->isEnabled() != state.enabled)
        widget->setEnabled(state.enabled);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        const QString text = QString::fromStdString(state.text);
        if (line->text() != text) {
            line->setText(text);
            // Show the start of a text longer than the box, as a freshly filled box does.
            line->setCursorPosition(0);
        }
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        const QString text = toWidgetText(state.text);
        if (plainText(box) != text)
            box->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const QSignalBlocker editBlocker(combo->lineEdit());
        showItems(combo, state);
    }
}

}  // namespace quillwright::window
