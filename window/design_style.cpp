// SPDX-License-Identifier: MIT
#include "design_style.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include "base_style.h"
#include "colours.h"

namespace quillwright::window {

namespace {

// Asks the style for the real icon the first time anything wants its pixels or sizes.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which)
        : m_style(style), m_which(which)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("quillwright-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(m_style, m_which); }

private:
    const QIcon& icon()
    {
        if (!m_loaded && m_style) {
            m_icon = m_style->standardIcon(m_which);
            m_loaded = true;
        }
        return m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_loaded = false;
};

}  // namespace

DesignStyle::DesignStyle() : QProxyStyle(createBaseStyle()) {}

void DesignStyle::polish(QPalette& palette)
{
    if (QStyle* base = baseStyleFor(palette, baseStyle()))
        setBaseStyle(base);
    QProxyStyle::polish(palette);
    makeGreyedTextReadable(palette);
}

// The tab strip's focus frame: two pixels of the highlight colour, as on the other inputs, at
// 3:1 or more on the tab, where Fusion's own faint frame stood at about 1.6:1. Drawn here, in
// the place Fusion draws its own: the base style draws that frame without asking this one.
void DesignStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element != CE_TabBarTabLabel || !tab || !(tab->state & State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionTab unfocused = *tab;
    unfocused.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &unfocused, painter, widget);

    const int offset = 1 + pixelMetric(PM_DefaultFrameWidth, option, widget);
    const QRect r = tab->rect.adjusted(1 + offset, offset, -1 - offset, -offset);
    // Fusion fills the selected tab lighter than the window: near white on light palettes,
    // about a quarter lighter on dark ones. Measured against that, with a little to spare.
    const QColor window = tab->palette.color(QPalette::Window);
    const QColor behind = isDarkPalette(tab->palette) ? window.lighter(135) : QColor(Qt::white);
    const QColor colour = readableOn(tab->palette.color(QPalette::Highlight), behind, 3.2);
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), colour);
    painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colour);
    painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), colour);
    painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), colour);
    painter->restore();
}

QIcon DesignStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                const QWidget* widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
}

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
