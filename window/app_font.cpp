// SPDX-License-Identifier: MIT
#include "app_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "design_style.h"

namespace quillwright::window {

namespace {

// The classic dialog face where it is installed, else the first of its stand-ins. Picked from
// the installed families rather than handed to Qt as a list: for each family on such a list
// that is missing, Qt asks fontconfig for aliases and fallbacks, which cost a twentieth of the
// program's start-up.
//
// On Windows the classic face's TrueType form, present since Windows 2000, comes first: the
// bitmap form comes in a few pixel sizes only and does not follow the monitor's scale.
QString designFamily()
{
    const QStringList installed = QFontDatabase::families();
#ifdef Q_OS_WIN
    const auto names = {"Microsoft Sans Serif", "MS Sans Serif", "Liberation Sans", "Arimo",
                        "DejaVu Sans"};
#else
    const auto names = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                        "DejaVu Sans"};
#endif
    for (const char* name : names) {
        const QString family = QString::fromLatin1(name);
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return {};
}

}  // namespace

void applyDesignLook(QApplication& app)
{
    app.setStyle(new DesignStyle);
    QFont font;
    const QString family = designFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    // The classic face is a bitmap font at 8 points; the scalable faces that stand in for it
    // elsewhere run wider. At 7.5 points, set a quarter pixel tighter, they match its widths
    // closely enough that every fixed text fits the box the design gave it.
#ifdef Q_OS_WIN
    // On Windows the classic face itself, at its own size; a stand-in is set as elsewhere.
    if (family.contains(QLatin1String("Sans Serif"))) {
        font.setPointSize(8);
    } else {
        font.setPointSizeF(7.5);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
        // The stand-ins' widths were measured with light hinting, which keeps the fractions
        // of each advance; full hinting rounds them up, and the longest texts outgrow their
        // boxes.
        font.setHintingPreference(QFont::PreferVerticalHinting);
    }
#else
    font.setPointSizeF(7.5);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
#endif
    app.setFont(font);
}

}  // namespace quillwright::window
