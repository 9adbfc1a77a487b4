// SPDX-License-Identifier: MIT
#include "app_font.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace quillwright::window {

void applyDesignLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // The classic face is a bitmap font at 8 points; the scalable faces that stand in for it
    // elsewhere run wider, and match its widths at 7.5.
#ifdef Q_OS_WIN
    font.setPointSize(8);
#else
    font.setPointSizeF(7.5);
#endif
    app.setFont(font);
}

}  // namespace quillwright::window
