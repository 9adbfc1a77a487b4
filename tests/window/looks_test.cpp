// SPDX-License-Identifier: MIT
// What the user sees and trips over: shared baselines, frame lines, focus frames, colours on
// light and dark palettes, window placement and the drop-downs' wheel and list.
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyleOptionFrame>
#ifndef QUILLWRIGHT_ICON_PNG_DIR
#include <QSvgRenderer>
#endif
#include <QTabBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "about_box.h"
#include "colours.h"
#include "gui_support.h"
#include "page_tables.h"
#include "placement.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

bool isInk(QRgb pixel) { return qGray(pixel) < 110; }

// The lowest row of `area` in `image` holding ink: for a run of capital letters, the row just
// above their baseline.
int lowestInkRow(const QImage& image, const QRect& area)
{
    for (int y = area.bottom(); y >= area.top(); --y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                return y;
        }
    }
    return -1;
}

// Pixels whose colour changed enough to be seen between two renderings of one widget.
int visiblyChangedPixels(const QImage& before, const QImage& after)
{
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (contrastRatio(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 2.5)
                ++changed;
        }
    }
    return changed;
}

int pageOf(std::string_view control)
{
    int index = 0;
    for (const PageTable& page : pageTables()) {
        for (const ControlRow& row : page.rows) {
            if (row.name == control)
                return index;
        }
        ++index;
    }
    return -1;
}

// Turns the mouse wheel over `widget` the way the desktop delivers it: a spontaneous event to
// the window, which hands it to the widget under the pointer and, on the way, gives the focus
// to a widget whose focus policy takes it on a wheel. A widget's own sendEvent would skip both.
void turnWheel(QWidget* widget, int notches)
{
    QWidget* window = widget->window();
    const QPoint local = widget->mapTo(window, widget->rect().center());
    QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify, not sendEvent: sendEvent would clear the spontaneous flag.
    QApplication::instance()->notify(window->windowHandle(), &wheel);
}

// The fixed texts of the main window and its About box that do not show whole in their boxes
// with the fonts they have: labels (wrapped at spaces), the greyed boxes' own texts, buttons,
// and the tabs in the part of the strip inside the window.
QStringList textsCut(Form1* window)
{
    QStringList cut;
    const auto check = [&cut](const QString& what, const QRect& needed, const QRect& room) {
        if (needed.width() > room.width() || needed.height() > room.height())
            cut << QStringLiteral("%1 needs %2x%3 in %4x%5")
                       .arg(what)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    };
    QList<QLabel*> labels = window->findChildren<QLabel*>();
    if (window->aboutBox())
        labels += window->aboutBox()->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        check(label->text(),
              label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                Qt::TextWordWrap | label->alignment(),
                                                label->text()),
              room);
    }
    for (const char* name : {"txtPlaGame", "txtPlaDiffInfo", "txtPlaFileSize", "txtPlaLength"}) {
        auto* box = qobject_cast<QLineEdit*>(window->control(name));
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->rect();
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        // A line edit keeps two pixels on each side between its contents and the text.
        const QRect room = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .adjusted(2, 0, -2, 0);
        check(box->text(), box->fontMetrics().boundingRect(box->text()), room);
    }
    for (QPushButton* button : window->findChildren<QPushButton*>())
        check(button->text(), button->fontMetrics().boundingRect(button->text()),
              button->rect().adjusted(6, 6, -6, -6));
    auto* strip = qobject_cast<QTabWidget*>(window->control("TabStrip1"));
    QTabBar* bar = strip->tabBar();
    const QRect last = bar->tabRect(bar->count() - 1);
    const int lastRight = bar->mapTo(window->centralWidget(), last.topRight()).x();
    check(bar->tabText(bar->count() - 1), QRect(0, 0, lastRight + 1, 1),
          QRect(0, 0, window->centralWidget()->width(), 1));
    return cut;
}

QWidget* focusedControl()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

}  // namespace

class LooksTest : public QObject {
    Q_OBJECT

    OwnSettings m_settings;

private slots:
    void initTestCase() { initApplicationLook(); }

    // Every label that names an input, and every hint beside it, puts its text on the line
    // of the input's own text. Filled with capitals, the lowest inked row is the baseline.
    void captionsHintsAndInputsShareABaseline()
    {
        WindowFixture f;
        int rows = 0;
        for (int page = 0; page < 5; ++page) {
            f.showPage(page);
            QWidget* frame =
                f.window->control(toQString(pageTables()[page].frameName).toStdString());
            for (QLabel* label : frame->findChildren<QLabel*>()) {
                QWidget* input = label->buddy();
                // Single-line inputs with their caption on the row, not above it.
                if (!input || !input->isEnabled() || input->height() > 30 ||
                    label->y() < input->y())
                    continue;
                QList<QLabel*> row{label};
                for (QLabel* other : frame->findChildren<QLabel*>()) {
                    if (other != label && other->y() == input->y() && !other->buddy())
                        row << other;
                }
                auto* line = qobject_cast<QLineEdit*>(input);
                if (auto* box = qobject_cast<QComboBox*>(input))
                    line = box->lineEdit();
                line->setText(QStringLiteral("HHHH"));
                for (QLabel* each : row)
                    each->setText(QStringLiteral("HHHH"));
                const QImage image = frame->grab().toImage();
                const QRect text(input->x() + 4, input->y() + 2, 20, input->height() - 5);
                const int inputBaseline = lowestInkRow(image, text);
                QVERIFY2(inputBaseline > 0, qPrintable(input->objectName()));
                for (QLabel* each : row) {
                    // A caption's box may reach under the input's left edge.
                    const QRect area = each->geometry().adjusted(0, 0, -3, 0);
                    QVERIFY2(lowestInkRow(image, area) == inputBaseline,
                             qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                            .arg(each->objectName())
                                            .arg(lowestInkRow(image, area))
                                            .arg(input->objectName())
                                            .arg(inputBaseline)));
                    ++rows;
                }
            }
        }
        QVERIFY(rows >= 25);
    }

    // Labels keep the size the design gave them; fixed texts in boxes (the game's name, the
    // greyed placeholders), on buttons and on the tabs must show whole in it at the design font.
    void everyFixedTextShowsWhole()
    {
        WindowFixture f;
        f.window->mnuAbout_Click();
        const QStringList cut = textsCut(f.window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // A desktop theme hands the application a font of its own (12 points of a wide face), at
    // start and again once the program runs: the fixed layout keeps its design face and size,
    // pixel for pixel, and every text still fits.
    void aDesktopFontLeavesTheFixedLayoutAsDesigned()
    {
        const QFont design = QApplication::font();
        const auto restore = qScopeGuard([design] { QApplication::setFont(design); });
        QImage plain;
        {
            WindowFixture f;
            f.tabs()->tabBar()->setFocus();
            plain = f.window->grab().toImage();
        }
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        WindowFixture f;
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
        QApplication::processEvents();
        f.window->mnuAbout_Click();
        f.tabs()->tabBar()->setFocus();
        const QImage themed = f.window->grab().toImage();
        const QStringList cut = textsCut(f.window.get());
        QList<QWidget*> widgets = f.window->findChildren<QWidget*>();
        widgets += f.window->aboutBox()->findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* widget : widgets) {
            // The preview's own monospaced face; menus, which follow the desktop.
            QWidget* preview = f.widget("rtfOutputFile");
            if (widget == preview || preview->isAncestorOf(widget) ||
                (widget->window() != f.window.get() && widget->window() != f.window->aboutBox()))
                continue;
            const QFontInfo got(widget->font());
            QVERIFY2(got.family() == QFontInfo(design).family() &&
                         widget->font().pointSizeF() == design.pointSizeF() &&
                         got.weight() == QFontInfo(design).weight(),
                     qPrintable(QStringLiteral("%1: %2 %3")
                                    .arg(widget->objectName(), got.family())
                                    .arg(widget->font().pointSizeF())));
            ++checked;
        }
        QVERIFY(checked > 100);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QCOMPARE(themed.size(), plain.size());
        QCOMPARE(visiblyChangedPixels(plain, themed), 0);
    }

    // The same under a real platform theme plugin on a real X display, where both are there:
    // the program runs in a child process that the theme, configured for a 12-point wide
    // face, starts in. (Offscreen, that theme's font does not reach existing widgets at all.)
    void aRealDesktopThemeLeavesTheFixedLayoutAsDesigned()
    {
        if (qEnvironmentVariableIsSet("QUILLWRIGHT_THEMED_CHILD")) {
            const QFont design = QApplication::font();
            QLabel probe;
            WindowFixture f;
            // The theme sets its font once the event loop runs, as it does for the program, and
            // it reaches every widget that has no font of its own.
            QTRY_COMPARE(probe.font().pointSizeF(), 12.0);
            QCOMPARE(QFontInfo(probe.font()).family(), QStringLiteral("DejaVu Sans"));
            f.window->mnuAbout_Click();
            for (QLabel* label : f.window->findChildren<QLabel*>()) {
                QCOMPARE(QFontInfo(label->font()).family(), QFontInfo(design).family());
                QCOMPARE(label->font().pointSizeF(), design.pointSizeF());
            }
            const QStringList cut = textsCut(f.window.get());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            return;
        }
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platformthemes/libqt6ct.so");
        if (!QFileInfo::exists(plugin))
            QSKIP("no platform theme plugin that sets a font is installed");
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            QSKIP("no X display");
        QTemporaryDir config;
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("qt6ct")));
        writeFile(config.filePath(QStringLiteral("qt6ct/qt6ct.conf")),
                  "[Appearance]\nstyle=Fusion\ncustom_palette=false\n\n[Fonts]\n"
                  "general=\"DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
                  "fixed=\"DejaVu Sans Mono,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QUILLWRIGHT_THEMED_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("aRealDesktopThemeLeavesTheFixedLayoutAsDesigned")});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains(QStringLiteral("could not connect to display")))
            QSKIP("the X display named cannot be opened");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("PASS   : LooksTest::aRealDesktopTheme")),
                 qPrintable(output));
    }

    // Where the face the window got does not fit its boxes (here, one far too large), the
    // window falls back to the next face, and then to a smaller size, until every text fits.
    void aFaceThatDoesNotFitFallsBack()
    {
        WindowFixture f;
        f.window->mnuAbout_Click();
        const QFont large(QStringLiteral("DejaVu Sans"), 12);
        const QFont design = QApplication::font();
        QCOMPARE(keepDesignFont(f.window.get(), {large, design}), design);
        QVERIFY(textsCut(f.window.get()).isEmpty());

        // The design face itself, too large: only smaller sizes are left to try.
        QFont tooLarge = design;
        tooLarge.setPointSizeF(9);
        const QFont smaller = keepDesignFont(f.window.get(), {tooLarge});
        QCOMPARE(QFontInfo(f.window->font()).family(), QFontInfo(design).family());
        QVERIFY2(smaller.pointSizeF() < 9 && smaller.pointSizeF() >= 6,
                 qPrintable(QString::number(smaller.pointSizeF())));
        QVERIFY(textsCut(f.window.get()).isEmpty());
        // The largest size that fits: a quarter point more cuts a text.
        QFont larger = smaller;
        larger.setPointSizeF(smaller.pointSizeF() + 0.25);
        f.window->setFont(larger);
        QVERIFY(!textsCut(f.window.get()).isEmpty());
    }

    void framesDrawTheirCaptionOnAVisibleLine_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    // The frame's top line runs through its caption's height, and reads against the window
    // at least as well as guidelines ask of a control's outline (3:1).
    void framesDrawTheirCaptionOnAVisibleLine()
    {
        QFETCH(bool, dark);
        PaletteScope palette(dark ? darkPalette() : QApplication::palette());
        WindowFixture f;
        for (int page = 0; page < 5; ++page) {
            f.showPage(page);
            auto* frame = f.widget<QGroupBox>(pageTables()[page].frameName);
            const QImage image = frame->grab().toImage();
            const QColor window = frame->palette().color(QPalette::Window);
            const auto lineRows = [&](int from, int to) {
                QList<int> rows;
                for (int y = from; y <= to; ++y) {
                    int seen = 0;
                    for (int x = 0; x < image.width(); ++x)
                        seen += contrastRatio(QColor(image.pixel(x, y)), window) >= 3.0;
                    if (seen >= image.width() * 3 / 4)
                        rows << y;
                }
                return rows;
            };
            const int captionHeight = frame->fontMetrics().height();
            QVERIFY2(!lineRows(1, captionHeight - 2).isEmpty(), qPrintable(frame->title()));
            QVERIFY2(!lineRows(image.height() - 4, image.height() - 1).isEmpty(),
                     qPrintable(frame->title()));
        }
    }

    void focusIsClearlyVisible_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"txtGenDescription", "txtLoaInstructions", "txtCopPart2",
                                 "rtfOutputFile", "cmdCreateFile", "cmdExit"})
            QTest::newRow(name) << QString::fromLatin1(name);
        QTest::newRow("About box OK") << QStringLiteral("cmdOK");
    }

    // Taking the focus must change a frame's worth of pixels by a contrast one can see, not
    // just show a caret.
    void focusIsClearlyVisible()
    {
        QFETCH(QString, control);
        WindowFixture f;
        QWidget* widget = nullptr;
        if (control == QLatin1String("cmdOK")) {
            f.window->mnuAbout_Click();
            widget = f.window->aboutBox()->findChild<QWidget*>(control);
            QApplication::setActiveWindow(f.window->aboutBox());
            QVERIFY(QTest::qWaitForWindowActive(f.window->aboutBox()));
            f.window->aboutBox()->findChild<QWidget*>(QStringLiteral("picIcon"))->setFocus();
        } else {
            f.showPage(pageOf(control.toStdString()));
            widget = f.widget(control.toStdString());
            f.widget("TabStrip1")->setFocus();
        }
        widget->clearFocus();
        const QImage before = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        const QImage after = widget->grab().toImage();
        const int changed = visiblyChangedPixels(before, after);
        QVERIFY2(changed >= 3 * (widget->width() + widget->height()) / 2,
                 qPrintable(QString::number(changed)));
    }

    // The tab strip's focus frame stands out from what is behind it at 3:1 or more, as the
    // other focus rings do, all round the selected tab's caption.
    void tabStripFocusFrameIsClearlyVisible_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light palette") << QApplication::palette();
        QTest::newRow("dark palette") << darkPalette();
        // A desktop's dark scheme whose buttons, and so the tabs, stand well above the window.
        QPalette raised = darkPalette();
        raised.setColor(QPalette::Window, QColor(34, 32, 32));
        raised.setColor(QPalette::Button, QColor(66, 66, 69));
        raised.setColor(QPalette::Base, QColor(61, 61, 61));
        raised.setColor(QPalette::Highlight, QColor(18, 96, 138));
        QTest::newRow("dark palette, raised buttons") << raised;
    }

    void tabStripFocusFrameIsClearlyVisible()
    {
        QFETCH(QPalette, palette);
        PaletteScope scope(palette);
        WindowFixture f;
        QTabBar* bar = f.tabs()->tabBar();
        f.widget("txtGenAuthor")->setFocus();
        const QImage before = bar->grab().toImage();
        bar->setFocus(Qt::TabFocusReason);
        QVERIFY(bar->hasFocus());
        const QImage after = bar->grab().toImage();
        const QRect tab = bar->tabRect(bar->currentIndex());
        int strong = 0;
        QRect ring;
        for (int y = tab.top(); y <= tab.bottom(); ++y) {
            for (int x = tab.left(); x <= tab.right(); ++x) {
                if (contrastRatio(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 3.0) {
                    ++strong;
                    ring |= QRect(x, y, 1, 1);
                }
            }
        }
        // At least a one-pixel line all round the caption.
        const int caption = bar->fontMetrics().horizontalAdvance(bar->tabText(bar->currentIndex()));
        QVERIFY2(ring.width() >= caption && strong >= 2 * (ring.width() + ring.height()) - 4,
                 qPrintable(QStringLiteral("%1 pixels at 3:1 in %2x%3 round a %4 px caption")
                                .arg(strong)
                                .arg(ring.width())
                                .arg(ring.height())
                                .arg(caption)));
    }

    // At 1.5x a box's edges fall on half pixels; each of its four frame lines must still show.
    void multiLineBoxesKeepTheirWholeFrameAtFractionalScale()
    {
        WindowFixture f;
        for (const char* name : {"txtGenDescription", "rtfOutputFile"}) {
            f.showPage(pageOf(name));
            QWidget* box = f.widget(name);
            QPixmap pixmap(box->size() * 3 / 2);
            pixmap.setDevicePixelRatio(1.5);
            pixmap.fill(Qt::transparent);
            box->render(&pixmap);
            const QImage image = pixmap.toImage();
            const QColor base = box->palette().color(QPalette::Base);
            const auto framed = [&](int x0, int y0, int dx, int dy, int length) {
                int seen = 0;
                for (int i = 0; i < length; ++i)
                    seen +=
                        contrastRatio(QColor(image.pixel(x0 + i * dx, y0 + i * dy)), base) >= 1.8;
                return seen >= length * 9 / 10;
            };
            const int w = image.width();
            const int h = image.height();
            QVERIFY2(framed(0, 0, 1, 0, w), name);
            QVERIFY2(framed(0, h - 1, 1, 0, w), name);
            QVERIFY2(framed(0, 0, 0, 1, h), name);
            QVERIFY2(framed(w - 1, 0, 0, 1, h), name);
        }
    }

    void loadingPageRuleShowsAtEveryScale_data()
    {
        QTest::addColumn<qreal>("scale");
        for (qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
            QTest::addRow("%gx", scale) << scale;
    }

    // The rule under the construction rows is one pixel high; at fractional scales its one
    // pixel must still be drawn all along, not fall between device pixels.
    void loadingPageRuleShowsAtEveryScale()
    {
        QFETCH(qreal, scale);
        WindowFixture f;
        f.showPage(2);
        // The whole window: below the menu bar and the tab strip the rule's edges fall on
        // fractions of a device pixel, as on screen.
        QWidget* window = f.window.get();
        QWidget* rule = f.widget("Line1");
        QPixmap pixmap((QSizeF(window->size()) * scale).toSize());
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        window->render(&pixmap);
        const QImage image = pixmap.toImage();
        const QColor behind = rule->parentWidget()->palette().color(QPalette::Window);
        const QRect place(rule->mapTo(window, QPoint(0, 0)), rule->size());
        const int top = qFloor(place.y() * scale) - 1;
        const int bottom = qCeil((place.y() + place.height()) * scale) + 1;
        const int left = qCeil(place.x() * scale);
        const int right = qFloor((place.x() + place.width()) * scale) - 1;
        int drawn = 0;
        for (int x = left; x <= right; ++x) {
            for (int y = top; y <= bottom; ++y) {
                if (contrastRatio(QColor(image.pixel(x, y)), behind) >= 3.0) {
                    ++drawn;
                    break;
                }
            }
        }
        QVERIFY2(drawn >= (right - left + 1) * 99 / 100,
                 qPrintable(QStringLiteral("%1 of %2 columns").arg(drawn).arg(right - left + 1)));
    }

    void designColoursOnLightPalettesReadableOnDarkOnes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    void designColoursOnLightPalettesReadableOnDarkOnes()
    {
        QFETCH(bool, dark);
        PaletteScope palette(dark ? darkPalette() : QApplication::palette());
        WindowFixture f;
        f.window->mnuAbout_Click();
        frmAbout* about = f.window->aboutBox();
        const std::pair<QWidget*, QColor> texts[] = {
            {f.widget("Label54"), QColor(0, 0, 255)},
            {about->findChild<QWidget*>(QStringLiteral("lblTitle")), QColor(Qt::black)},
            {about->findChild<QWidget*>(QStringLiteral("lblDescription")), QColor(Qt::black)},
            {about->findChild<QWidget*>(QStringLiteral("lblDisclaimer")), QColor(Qt::black)},
            {about->findChild<QWidget*>(QStringLiteral("Label3")), QColor(0, 0, 192)},
        };
        for (const auto& [label, design] : texts) {
            const QColor shown = label->palette().color(QPalette::WindowText);
            const QColor behind = label->palette().color(QPalette::Window);
            QVERIFY2(contrastRatio(shown, behind) >= 4.5, qPrintable(label->objectName()));
            if (!dark)
                QCOMPARE(shown, design);
            else if (design == QColor(Qt::black))  // as bright as the text around it
                QCOMPARE(shown, QApplication::palette().color(QPalette::WindowText));
        }
        const QColor light = about->findChild<QWidget*>(QStringLiteral("Line1(0)"))
                                 ->palette()
                                 .color(QPalette::Window);
        const QColor behind = about->palette().color(QPalette::Window);
        if (dark)
            QVERIFY2(contrastRatio(light, behind) < 1.5, qPrintable(light.name()));
        else
            QCOMPARE(light, QColor(Qt::white));
    }

    void greyedTextReadsYetLooksGreyed_data()
    {
        designColoursOnLightPalettesReadableOnDarkOnes_data();
    }

    // The greyed boxes hold real content (the game's name, the hints, the copyright sentence
    // that must be included): their text reaches 4.5:1 on the background drawn behind it, in
    // the pixels on screen, and still stands apart from the normal text.
    void greyedTextReadsYetLooksGreyed()
    {
        QFETCH(bool, dark);
        PaletteScope palette(dark ? darkPalette() : QApplication::palette());
        WindowFixture f;
        for (const char* name :
             {"txtPlaGame", "txtPlaDiffInfo", "txtPlaFileSize", "txtPlaLength", "txtCopPart3"}) {
            f.showPage(pageOf(name));
            QWidget* box = f.widget(name);
            QVERIFY2(!box->isEnabled(), name);
            const QImage image = box->grab().toImage();
            QHash<QRgb, int> counts;
            for (int y = 3; y < image.height() - 3; ++y) {
                for (int x = 3; x < image.width() - 3; ++x)
                    ++counts[image.pixel(x, y)];
            }
            QRgb background = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > counts.value(background))
                    background = it.key();
            }
            // The cores of the strokes: the edges of thin anti-aliased strokes are paler.
            double strongest = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                strongest =
                    std::max(strongest, contrastRatio(QColor(it.key()), QColor(background)));
            QVERIFY2(strongest >= 4.5, qPrintable(QStringLiteral("%1: %2:1 on %3")
                                                      .arg(name)
                                                      .arg(strongest)
                                                      .arg(QColor(background).name())));
            const QColor greyed = box->palette().color(QPalette::Disabled, QPalette::Text);
            const QColor normal = box->palette().color(QPalette::Active, QPalette::Text);
            QVERIFY2(contrastRatio(greyed, QColor(background)) >= 4.5, name);
            QVERIFY2(contrastRatio(greyed, normal) >= 1.5,
                     qPrintable(greyed.name() + QStringLiteral(" beside ") + normal.name()));
        }
    }

    // The preview's monospaced face reaches its document once the page is shown, also when the
    // file was written while the page was hidden.
    void previewShowsTheFileInAMonospacedFace()
    {
        WindowFixture f;
        auto* preview = f.widget<QTextEdit>("rtfOutputFile");
        QVERIFY(QFontInfo(preview->font()).fixedPitch());
        f.window->form().setText("txtCreOutputFile",
                                 f.path(QStringLiteral("out.txt")).toStdString());
        f.window->cmdCreateFile_Click();
        QVERIFY(!preview->toPlainText().isEmpty());
        f.showPage(4);
        QVERIFY(QFontInfo(preview->document()->defaultFont()).fixedPitch());
        QCOMPARE(preview->document()->defaultFont(), preview->font());
    }

    void placeInsideKeepsTitleBarOnTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("fits: centred")
            << QRect(0, 0, 1280, 1024) << QSize(680, 600) << QPoint(300, 212);
        QTest::newRow("fits below a top panel: centred in what is left")
            << QRect(0, 30, 1280, 994) << QSize(680, 600) << QPoint(300, 227);
        QTest::newRow("2x on 1280x1024: larger than the screen, corner at its corner")
            << QRect(0, 0, 640, 512) << QSize(680, 600) << QPoint(0, 0);
        QTest::newRow("larger than an area right of a side panel")
            << QRect(48, 24, 592, 488) << QSize(680, 600) << QPoint(48, 24);
        QTest::newRow("wider only: centred in height")
            << QRect(0, 0, 640, 1000) << QSize(680, 600) << QPoint(0, 200);
    }

    void placeInsideKeepsTitleBarOnTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(placeInside(available, frame), expected);
    }

    // 1366x768 at 1.5x, below a top panel: the window is taller than the screen. The pages
    // scroll, the Tab key reaches Briefing File and scrolls it into view, and the keys that
    // turn the page from there scroll the tab strip, which then has the focus, into view.
    void pagesScrollWhenTheScreenIsTooSmall()
    {
        WindowFixture f;
        const QRect small(0, 18, 910, 494);
        scrollIfTooLarge(f.window.get(), small);
        // The program does this before the window is shown; here the new scroll area in a
        // shown window shows itself once events run.
        QApplication::processEvents();
        auto* area = qobject_cast<QScrollArea*>(f.window->centralWidget());
        QVERIFY(area);
        const QSize frame = f.window->frameGeometry().size();
        QVERIFY2(frame.width() <= small.width() && frame.height() <= small.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
        f.showPage(1);
        f.widget("cboPlaMultLanguage")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), f.widget("cboPlaBriefing"));
        const auto inView = [area](QWidget* widget) {
            const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            return area->viewport()->rect().contains(shown) ? QString()
                                                            : QStringLiteral("%1 at %2,%3 in %4x%5")
                                                                  .arg(widget->objectName())
                                                                  .arg(shown.x())
                                                                  .arg(shown.y())
                                                                  .arg(area->viewport()->width())
                                                                  .arg(area->viewport()->height());
        };
        QVERIFY2(inView(f.widget("cboPlaBriefing")).isEmpty(),
                 qPrintable(inView(f.widget("cboPlaBriefing"))));
        QVERIFY(area->horizontalScrollBar()->maximum() == 0);

        QTabBar* strip = f.tabs()->tabBar();
        for (const QKeyCombination& key : {Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp}) {
            f.showPage(1);
            f.widget("cboPlaBriefing")->setFocus(Qt::TabFocusReason);
            QVERIFY(area->verticalScrollBar()->value() > 0);
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            QVERIFY(strip->hasFocus());
            QVERIFY2(inView(strip).isEmpty(), qPrintable(inView(strip)));
        }
    }

    void windowThatFitsIsLeftAsItIs()
    {
        WindowFixture f;
        QWidget* client = f.window->centralWidget();
        const QSize size = f.window->size();
        scrollIfTooLarge(f.window.get(), QRect(0, 0, 1280, 1024));
        QCOMPARE(f.window->centralWidget(), client);
        QCOMPARE(f.window->size(), size);
        QCOMPARE(client->size(), QSize(654, 545));
    }

    void windowsOpenInsideTheAvailableArea()
    {
        WindowFixture f;
        f.window->mnuAbout_Click();
        for (QWidget* window :
             {static_cast<QWidget*>(f.window.get()), static_cast<QWidget*>(f.window->aboutBox())}) {
            const QRect available = window->screen()->availableGeometry();
            QVERIFY2(window->frameGeometry().left() >= available.left() &&
                         window->frameGeometry().top() >= available.top(),
                     qPrintable(window->objectName()));
        }
    }

    // Scrolling down a page must not change an answer on the way; once the user has put the
    // focus in the box, the wheel steps through the list and runs its handler.
    void wheelChangesADropDownOnlyOnceItHasTheFocus_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::newRow("focus in a box") << QStringLiteral("txtPlaLevelName");
        QTest::newRow("focus on the tab strip") << QStringLiteral("TabStrip1");
    }

    void wheelChangesADropDownOnlyOnceItHasTheFocus()
    {
        QFETCH(QString, focused);
        WindowFixture f;
        f.showPage(1);
        auto* briefing = f.widget<QComboBox>("cboPlaBriefing");
        QWidget* before = f.widget(focused.toStdString());
        before->setFocus();
        before = focusedControl();
        // Over the edit part and over the arrow, which belongs to the box itself.
        QCOMPARE(f.window->childAt(briefing->lineEdit()->mapTo(
                     f.window.get(), briefing->lineEdit()->rect().center())),
                 briefing->lineEdit());
        turnWheel(briefing->lineEdit(), 2);
        turnWheel(briefing, 2);
        QCOMPARE(f.window->form().listIndex("cboPlaBriefing"), -1);
        QCOMPARE(briefing->currentText(), QStringLiteral("No"));
        QVERIFY(!f.widget("txtPlaFileSize")->isEnabled());
        QCOMPARE(focusedControl(), before);

        briefing->setFocus();
        turnWheel(briefing, 1);
        turnWheel(briefing, 1);
        QCOMPARE(f.window->form().listIndex("cboPlaBriefing"), 1);
        QVERIFY(f.widget("txtPlaFileSize")->isEnabled());
    }

    // Typed "Yes" and opened the list: the list shows "Yes" highlighted, so Enter takes it.
    void listOpensOnTheTypedItem()
    {
        WindowFixture f;
        f.showPage(1);
        auto* briefing = f.widget<QComboBox>("cboPlaBriefing");
        briefing->setFocus();
        QTest::keyClick(briefing->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(briefing->lineEdit(), QStringLiteral("Yes"));
        QTest::keyClick(briefing->lineEdit(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(briefing->view()->isVisible());
        QCOMPARE(briefing->view()->currentIndex().row(), 1);
        QTest::keyClick(briefing->view(), Qt::Key_Return);
        QCOMPARE(f.window->form().listIndex("cboPlaBriefing"), 1);
        QVERIFY(f.widget("txtPlaFileSize")->isEnabled());
    }

    // The window icon, rendered when the program was built, is the SVG beside the sources
    // drawn now, pixel for pixel, at every size the window offers the desktop. Where Qt has no
    // SVG module (the Qt built for Windows) the host's Qt draws it, to PNG files.
    void windowIconIsItsSvgAtEverySize()
    {
        WindowFixture f;
#ifndef QUILLWRIGHT_ICON_PNG_DIR
        QSvgRenderer svg(QStringLiteral(QUILLWRIGHT_ICON_SVG));
        QVERIFY(svg.isValid());
#endif
        const QIcon icon = f.window->windowIcon();
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{
                     {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
        for (const QSize& size : icon.availableSizes()) {
#ifdef QUILLWRIGHT_ICON_PNG_DIR
            const QImage drawn =
                QImage(QStringLiteral(QUILLWRIGHT_ICON_PNG_DIR "/%1x%1/apps/quillwright.png")
                           .arg(size.width()))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
#else
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            svg.render(&painter);
            painter.end();
#endif
            const QImage shown =
                icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), size);
            QVERIFY2(shown == drawn, qPrintable(QStringLiteral("at %1 px").arg(size.width())));
        }
    }
};

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
