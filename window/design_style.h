// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QList>
#include <QProxyStyle>
#include <QStringList>

class QApplication;

namespace quillwright::window {

// Fusion (the native style on Windows: base_style.h), with greyed-out text that can be read, a tab
// strip focus frame as plain as the other focus rings, and with the standard icons of controls the
// user may never see (the menu bar's overflow button) loaded when first drawn rather than when
// the control is made: loading one brings in every image-format plugin, a noticeable share of
// the program's start-up.
class DesignStyle : public QProxyStyle {
    Q_OBJECT

public:
    DesignStyle();

    // Every palette the application takes from the desktop passes through here.
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// The look the page layout was measured for: this style, and a small sans face close to the
// classic dialog font, in the same style on every desktop.
void applyDesignLook(QApplication& app);

// ---- The design font --------------------------------------------------------------------------
// A desktop theme may hand the application a font of its own (a larger size, another face), at
// start or at any time later. Dialogs and menus follow it; the windows laid out in fixed boxes
// keep the face and size their boxes were measured for, and check that their texts fit.

// The face and size the fixed layout was measured for, every attribute set, so that nothing of
// a desktop's font shows through.
QFont designFont();

// The design face, then its stand-ins that are installed, each at the design size.
QList<QFont> designFontChoices();

// The fixed texts of `window` (labels, buttons, fixed box texts, frame and tab captions) that do
// not fit their boxes with the font each actually got, each described in a line.
QStringList fixedTextsThatDoNotFit(const QWidget* window);

// Gives `window`, laid out in fixed boxes, the first of `choices` in which every fixed text fits:
// each face at its size, then all of them a quarter point smaller, and so on down to six
// points; where none fits, the one that cuts the fewest texts. Returns the font given.
QFont keepDesignFont(QWidget* window, const QList<QFont>& choices = designFontChoices());

}  // namespace quillwright::window
