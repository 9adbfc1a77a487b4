// SPDX-License-Identifier: MIT
#include "pages.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>

namespace quillwright::window {

namespace {

// Pages sit at (120, 480) twips, 9615 by 7575, over the tab strip's page area.
constexpr int kFrameLeft = 120;
constexpr int kFrameTop = 480;
constexpr int kFrameWidth = 9615;
constexpr int kFrameHeight = 7575;

// The edit part of a drop-down. On leaving it, or on Enter, QComboBox matches the typed text
// against the list and reports a match as a choice (activated), which would run the drop-down
// handlers for mere typing. Only picking from the list, by mouse or keys, is a choice here.
class ChoiceEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        const QSignalBlocker quiet(this);
        QLineEdit::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const QSignalBlocker quiet(this);
            QLineEdit::keyPressEvent(event);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

QLabel* makeLabel(const ControlRow& row, QWidget* frame)
{
    auto* label = new QLabel(toQString(row.text), frame);
    // Labels keep their box: text wraps at spaces and what falls below is clipped.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(row.kind == Kind::Label ? Qt::AlignLeft | Qt::AlignTop
                                                : Qt::AlignHCenter | Qt::AlignTop);
    if (row.kind == Kind::AddressLabel) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        label->setPalette(palette);
    }
    return label;
}

QTextEdit* makePreview(QWidget* frame)
{
    auto* preview = new QTextEdit(frame);
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    preview->setFont(font);
    preview->setReadOnly(true);
    preview->setAcceptRichText(false);
    preview->setLineWrapMode(QTextEdit::NoWrap);
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->setFocusPolicy(Qt::StrongFocus);
    preview->setTabChangesFocus(true);
    return preview;
}

QWidget* makeControl(const ControlRow& row, QWidget* frame)
{
    switch (row.kind) {
    case Kind::Label:
    case Kind::CentredLabel:
    case Kind::AddressLabel: return makeLabel(row, frame);
    case Kind::TextBox: return new QLineEdit(frame);
    case Kind::MultiLineBox: {
        auto* box = new QPlainTextEdit(frame);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setTabChangesFocus(true);
        return box;
    }
    case Kind::DropDown: {
        auto* box = new QComboBox(frame);
        box->setEditable(true);
        box->setLineEdit(new ChoiceEdit(box));
        box->setInsertPolicy(QComboBox::NoInsert);
        // No completion: the text is exactly what the user types.
        box->setCompleter(nullptr);
        return box;
    }
    case Kind::Button: {
        auto* button = new QPushButton(toQString(row.text), frame);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Line: {
        auto* line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        return line;
    }
    case Kind::Preview: return makePreview(frame);
    }
    return nullptr;
}

bool takesFocus(Kind kind)
{
    switch (kind) {
    case Kind::TextBox:
    case Kind::MultiLineBox:
    case Kind::DropDown:
    case Kind::Button:
    case Kind::Preview: return true;
    default: return false;
    }
}

}  // namespace

QRect twipsToPixels(int left, int top, int width, int height)
{
    const auto px = [](int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; };
    return QRect(px(left), px(top), px(width), px(height));
}

BuiltPages buildPages(QWidget* parent)
{
    BuiltPages pages;
    for (const PageTable& page : pageTables()) {
        auto* frame = new QGroupBox(toQString(page.frameCaption), parent);
        frame->setObjectName(toQString(page.frameName));
        frame->setGeometry(twipsToPixels(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));
        pages.frames.push_back(frame);
        pages.controls.emplace(std::string(page.frameName), frame);

        std::vector<QWidget*> focus;
        QString caption;
        for (const ControlRow& row : page.rows) {
            QWidget* widget = makeControl(row, frame);
            widget->setObjectName(toQString(row.name));
            widget->setGeometry(twipsToPixels(row.left, row.top, row.width, row.height));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                caption = label->text();
            } else if (takesFocus(row.kind)) {
                // Screen readers name an input after the caption label just before it.
                if (row.kind != Kind::Button && !caption.isEmpty()) {
                    QString name = caption.trimmed();
                    if (name.endsWith(QLatin1Char(':')))
                        name.chop(1);
                    widget->setAccessibleName(name);
                }
                focus.push_back(widget);
            }
            pages.controls.emplace(std::string(row.name), widget);
        }
        pages.focusOrder.push_back(std::move(focus));
    }
    return pages;
}

}  // namespace quillwright::window
