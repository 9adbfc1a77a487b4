// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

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

}  // namespace quillwright::window
