// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

#include <span>
#include <string_view>

#include "quillwright/fields.h"

namespace quillwright::window {

enum class Kind {
    Label,
    CentredLabel,
    AddressLabel,  // centred, in blue
    TextBox,
    MultiLineBox,
    DropDown,
    Button,
    Line,     // a horizontal rule from `left` to `left + width`
    Preview,  // the read-only view of the written file
};

// One control of a page, in twips inside the page frame. Inputs take their text from the form.
struct ControlRow {
    Kind kind;
    std::string_view name;
    std::string_view text;
    int left;
    int top;
    int width;
    int height;
};

struct PageTable {
    std::string_view tabCaption;
    std::string_view frameName;
    std::string_view frameCaption;
    std::span<const ControlRow> rows;
};

// The five pages in tab order.
std::span<const PageTable> pageTables();

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, each edge rounded to the nearest pixel.
inline QRect twipsToPixels(int left, int top, int width, int height)
{
    const auto px = [](int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; };
    return QRect(px(left), px(top), px(width), px(height));
}

inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace quillwright::window
