// SPDX-License-Identifier: MIT
#include "app_font.h"

#include <QApplication>
#include <QFont>

#include "design_style.h"

namespace quillwright::window {

void applyDesignLook(QApplication& app)
{
    app.setStyle(new DesignStyle);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // The classic face is a bitmap font at 8 points; the scalable faces that stand in for it
    // elsewhere run wider. At 7.5 points, set a quarter pixel tighter, they match its widths
    // closely enough that every fixed text fits the box the design gave it.
#ifdef Q_OS_WIN
    font.setPointSize(8);
#else
    font.setPointSizeF(7.5);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
#endif
    app.setFont(font);
}

}  // namespace quillwright::window
