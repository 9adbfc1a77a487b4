// SPDX-License-Identifier: MIT
#include "pages.h"

#include <QFont>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <limits>

#include "accessibility.h"
#include "colours.h"
#include "input_widgets.h"

namespace quillwright::window {

namespace {

// Pages sit at (120, 480) twips, 9615 by 7575, over the tab strip's page area.
constexpr int kFrameLeft = 120;
constexpr int kFrameTop = 480;
constexpr int kFrameWidth = 9615;
constexpr int kFrameHeight = 7575;

// How far below an input's end a label may start and still be its hint, in twips.
constexpr int kHintReach = 120;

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
        palette.setColor(QPalette::WindowText, readableText(QColor(0, 0, 255), palette));
        label->setPalette(palette);
    }
    return label;
}

// A box shows what the form holds, all of it: no length limit of its own (the stock one cut a
// long paste, or a long value from a file, short of what the file would get), and no line break.
void keepOnOneLine(QLineEdit* box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new OneLineValidator(box));
}

QTextEdit* makePreview(QWidget* frame)
{
    auto* preview = new PreviewBox(frame);
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    preview->setFont(font);
    return preview;
}

QWidget* makeControl(const ControlRow& row, QWidget* frame)
{
    switch (row.kind) {
    case Kind::Label:
    case Kind::CentredLabel:
    case Kind::AddressLabel: return makeLabel(row, frame);
    case Kind::TextBox: {
        auto* box = new QLineEdit(frame);
        // Text near the top of the box, as the design draws it, so rows share one baseline.
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        keepOnOneLine(box);
        return box;
    }
    case Kind::MultiLineBox: return new MultiLineBox(frame);
    case Kind::DropDown: {
        auto* box = new ChoiceBox(frame);
        box->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        keepOnOneLine(box->lineEdit());
        return box;
    }
    case Kind::Button: {
        auto* button = new CommandButton(toQString(row.text), frame);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Line: {
        auto* line = new Rule(frame);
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

bool isLabel(Kind kind)
{
    return kind == Kind::Label || kind == Kind::CentredLabel || kind == Kind::AddressLabel;
}

// Inputs that a caption names and whose text lines up with the labels of their row.
bool isTextInput(Kind kind)
{
    return kind == Kind::TextBox || kind == Kind::MultiLineBox || kind == Kind::DropDown ||
           kind == Kind::Preview;
}

// From an input's top edge to the top of its first line of text, in pixels.
int firstLineTop(QWidget* input)
{
    if (auto* box = qobject_cast<QComboBox*>(input)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.frame = true;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        // A line edit keeps one pixel between its contents' edge and the text.
        return field.top() + 1;
    }
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        QStyleOptionFrame option;
        option.initFrom(line);
        option.rect = line->rect();
        option.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line);
        const QRect contents =
            line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
        return contents.top() + line->textMargins().top() + 1;
    }
    if (auto* box = qobject_cast<MultiLineBox*>(input))
        return box->firstLineTop();
    return 0;
}

struct PlacedRow {
    const ControlRow* row;
    QWidget* widget;
};

// Lines up the text of a row's labels with the first line of its input. Labels that the design
// placed lower than the input's top keep their place; a single-line box with only such a
// label moves its text down to it instead.
void shareBaseline(QWidget* input, Kind kind, const std::vector<QLabel*>& labels)
{
    const int inputTop = input->y();
    const int textTop = firstLineTop(input);
    std::vector<QLabel*> lower;
    bool rowAtTop = false;
    for (QLabel* label : labels) {
        if (label->y() == inputTop) {
            label->setContentsMargins(0, textTop, 0, 0);
            rowAtTop = true;
        } else if (label->y() > inputTop) {
            lower.push_back(label);
        }
    }
    auto* line = qobject_cast<QLineEdit*>(input);
    if (rowAtTop || lower.empty() || kind != Kind::TextBox || !line)
        return;
    const int shift = lower.front()->y() - inputTop - textTop;
    if (shift > 0 && textTop + shift + line->fontMetrics().height() < line->height())
        line->setTextMargins(0, shift, 0, 0);
}

// Ties each input to its caption (the label just before it) and its hint (a label after it,
// on its row or just below, that is not the next input's caption), and lines their text up.
void linkRows(const std::vector<PlacedRow>& placed)
{
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const ControlRow& row = *placed[i].row;
        if (!isTextInput(row.kind))
            continue;
        QLabel* caption = nullptr;
        if (i > 0 && isLabel(placed[i - 1].row->kind))
            caption = qobject_cast<QLabel*>(placed[i - 1].widget);
        QLabel* hint = nullptr;
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const ControlRow& next = *placed[j].row;
            if (next.kind == Kind::Button)
                continue;
            const bool captionOfNext =
                j + 1 < placed.size() && isTextInput(placed[j + 1].row->kind);
            if (isLabel(next.kind) && !captionOfNext && next.top >= row.top &&
                next.top <= row.top + row.height + kHintReach)
                hint = qobject_cast<QLabel*>(placed[j].widget);
            break;
        }
        labelInput(placed[i].widget, caption, hint);
        std::vector<QLabel*> rowLabels;
        for (QLabel* label : {caption, hint}) {
            if (label)
                rowLabels.push_back(label);
        }
        if (row.kind != Kind::Preview)
            shareBaseline(placed[i].widget, row.kind, rowLabels);
    }
}

}  // namespace

BuiltPages buildPages(QWidget* parent)
{
    installAccessibleInterfaces();
    BuiltPages pages;
    for (const PageTable& page : pageTables()) {
        auto* frame = new PageFrame(toQString(page.frameCaption), parent);
        frame->setObjectName(toQString(page.frameName));
        frame->setGeometry(twipsToPixels(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));
        pages.frames.push_back(frame);
        pages.controls.emplace(std::string(page.frameName), frame);

        std::vector<QWidget*> focus;
        std::vector<PlacedRow> placed;
        for (const ControlRow& row : page.rows) {
            QWidget* widget = makeControl(row, frame);
            widget->setObjectName(toQString(row.name));
            widget->setGeometry(twipsToPixels(row.left, row.top, row.width, row.height));
            if (takesFocus(row.kind))
                focus.push_back(widget);
            placed.push_back({&row, widget});
            pages.controls.emplace(std::string(row.name), widget);
        }
        linkRows(placed);
        pages.focusOrder.push_back(std::move(focus));
    }
    return pages;
}

}  // namespace quillwright::window
