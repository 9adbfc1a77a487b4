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

std::string nameOf(const QWidget* widget) { return widget->objectName().toStdString(); }

void showItems(QComboBox* box, const ControlState& state)
{
    QStringList items;
    for (const std::string& item : state.items)
        items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != items) {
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

void connectEdits(QWidget* widget, MissionForm& form,
                  std::function<void(std::string_view name)> chosen)
{
    const std::string name = nameOf(widget);
    // textEdited and activated stand for the user's own actions only, so the form's writes
    // back into the widgets never come round again as edits.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(line, &QLineEdit::textEdited, line, [&form, name](const QString& text) {
            form.setText(name, text.toStdString());
        });
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        // textChanged also fires for programmatic changes; showState blocks those.
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [&form, name, box] {
            form.setText(name, fromWidgetText(plainText(box)));
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QObject::connect(
            combo->lineEdit(), &QLineEdit::textEdited, combo,
            [&form, name](const QString& text) { form.setText(name, text.toStdString()); });
        QObject::connect(combo, &QComboBox::activated, combo, [&form, name, chosen](int index) {
            form.chooseItem(name, static_cast<std::int16_t>(index));
            chosen(name);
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
