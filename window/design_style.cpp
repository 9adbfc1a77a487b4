// SPDX-License-Identifier: MIT
#include "design_style.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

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

// The colour Fusion fills a tab with, from the palette's button colour.
QColor tabFill(const QPalette& palette)
{
    QColor button = palette.color(QPalette::Button);
    button = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
    button.setHsv(button.hue(), button.saturation() * 3 / 4, button.value());
    return button.lighter(104);
}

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
    // Fusion fills a tab from the button colour, lifted the more the darker it is, and lighter
    // again towards its top; a desktop's dark scheme often has buttons well above the window.
    // The window-based guess stays among the backgrounds: near white on light palettes, a
    // quarter above the window on dark ones. Measured against each, with a little to spare.
    const QPalette& palette = tab->palette;
    const QColor window = palette.color(QPalette::Window);
    const QColor behind = isDarkPalette(palette) ? window.lighter(135) : QColor(Qt::white);
    const QColor fill = tabFill(palette);
    const QColor colour =
        readableOnAll(palette.color(QPalette::Highlight), {behind, fill, fill.lighter(104)}, 3.2);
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

void applyDesignLook(QApplication& app)
{
    app.setStyle(new DesignStyle);
    app.setFont(designFont());
}

// ---- The design font --------------------------------------------------------------------------

namespace {

// The classic dialog face where it is installed, then its stand-ins, those that are installed.
// Picked from the installed families rather than handed to Qt as a list: for each family on
// such a list that is missing, Qt asks fontconfig for aliases and fallbacks, which cost a
// twentieth of the program's start-up.
//
// On Windows the classic face's TrueType form, present since Windows 2000, comes first: the
// bitmap form comes in a few pixel sizes only and does not follow the monitor's scale.
QStringList designFamilies()
{
    const QStringList installed = QFontDatabase::families();
#ifdef Q_OS_WIN
    const auto names = {"Microsoft Sans Serif", "MS Sans Serif", "Liberation Sans", "Arimo",
                        "DejaVu Sans"};
#else
    const auto names = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                        "DejaVu Sans"};
#endif
    QStringList families;
    for (const char* name : names) {
        const QString family = QString::fromLatin1(name);
        if (installed.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    return families;
}

QFont designFontIn(const QString& family)
{
    QFont font;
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
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        font.setHintingPreference(QFont::PreferDefaultHinting);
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
    font.setHintingPreference(QFont::PreferDefaultHinting);
#endif
    // Everything else set too, to the plain values: a window given this font then takes
    // nothing from whatever font the desktop hands the application.
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStyleName(QString());
    font.setStretch(QFont::AnyStretch);
    font.setUnderline(false);
    font.setOverline(false);
    font.setStrikeOut(false);
    font.setFixedPitch(false);
    font.setKerning(true);
    font.setCapitalization(QFont::MixedCase);
    font.setWordSpacing(0);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

QString describe(const QString& what, const QSize& needed, const QSize& room)
{
    return QStringLiteral("\"%1\" needs %2x%3 in %4x%5")
        .arg(what)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

}  // namespace

QFont designFont()
{
    const QStringList families = designFamilies();
    return designFontIn(families.isEmpty() ? QString() : families.front());
}

QList<QFont> designFontChoices()
{
    QList<QFont> choices;
    for (const QString& family : designFamilies())
        choices << designFontIn(family);
    if (choices.isEmpty())
        choices << designFontIn(QString());
    return choices;
}

QStringList fixedTextsThatDoNotFit(const QWidget* window)
{
    QStringList cut;
    const auto check = [&cut](const QString& what, const QSize& needed, const QSize& room) {
        if (needed.width() > room.width() || needed.height() > room.height())
            cut << describe(what, needed, room);
    };
    // A label keeps its box, breaks its text at spaces and shows nothing below its height.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        const int flags = Qt::TextWordWrap | static_cast<int>(label->alignment());
        check(label->text(),
              label->fontMetrics()
                  .boundingRect(QRect(0, 0, room.width(), 10000), flags, label->text())
                  .size(),
              room.size());
    }
    for (const QAbstractButton* button : window->findChildren<QPushButton*>())
        check(button->text(), button->fontMetrics().boundingRect(button->text()).size(),
              button->rect().adjusted(6, 6, -6, -6).size());
    // A greyed box shows a text of the program's own.
    for (const QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (box->isEnabled() || box->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->rect();
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        // A line edit keeps two pixels on each side between its contents and the text.
        const QRect room = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .adjusted(2, 0, -2, 0);
        check(box->text(), box->fontMetrics().boundingRect(box->text()).size(), room.size());
    }
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        const QSize needed(frame->fontMetrics().horizontalAdvance(frame->title()) + 16,
                           frame->fontMetrics().height());
        check(frame->title(), needed, frame->size());
    }
    // Every tab shows whole in the part of the strip inside its parent: the strip runs past
    // the window's edge.
    for (const QTabWidget* strip : window->findChildren<QTabWidget*>()) {
        const QTabBar* bar = strip->tabBar();
        int width = 0;
        QStringList captions;
        for (int i = 0; i < bar->count(); ++i) {
            width += bar->tabRect(i).width();
            captions << bar->tabText(i);
        }
        const int shown =
            strip->parentWidget()
                ? std::min(strip->width(), strip->parentWidget()->width() - strip->x())
                : strip->width();
        check(captions.join(QStringLiteral(", ")), QSize(width, 0), QSize(shown - bar->x(), 0));
    }
    return cut;
}

QFont keepDesignFont(QWidget* window, const QList<QFont>& choices)
{
    constexpr qreal kStep = 0.25;
    constexpr qreal kSmallest = 6.0;
    QFont best = choices.isEmpty() ? designFont() : choices.front();
    qsizetype fewest = -1;
    for (qreal smaller = 0;; smaller += kStep) {
        bool tried = false;
        for (QFont font : choices) {
            const qreal size = font.pointSizeF() - smaller;
            if (size < kSmallest)
                continue;
            tried = true;
            font.setPointSizeF(size);
            window->setFont(font);
            const qsizetype cut = fixedTextsThatDoNotFit(window).size();
            if (cut == 0)
                return font;
            if (fewest < 0 || cut < fewest) {
                fewest = cut;
                best = font;
            }
        }
        if (!tried)
            break;
    }
    window->setFont(best);
    return best;
}

}  // namespace quillwright::window
