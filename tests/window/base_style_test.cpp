// SPDX-License-Identifier: MIT
// The style the window draws with: the design's adjustments on top of the system's own look
// on Windows, of Fusion elsewhere. The adjustments themselves are looks_test.cpp's.
#include <QProxyStyle>

#include "gui_support.h"

using namespace quillwright::window;
using namespace quillwright::window::test;

class BaseStyleTest : public QObject {
    Q_OBJECT

private slots:
    void designStyleSitsOnThePlatformsOwn()
    {
        initApplicationLook();
        WindowFixture f;
        for (QWidget* widget : {static_cast<QWidget*>(f.window.get()), f.widget("cmdCreateFile"),
                                static_cast<QWidget*>(f.tabs())}) {
            const auto* design = qobject_cast<const QProxyStyle*>(widget->style());
            QVERIFY(design);
            QVERIFY(design->baseStyle());
#ifdef Q_OS_WIN
            QCOMPARE(design->baseStyle()->name(), QStringLiteral("windowsvista"));
#else
            QCOMPARE(design->baseStyle()->name(), QStringLiteral("fusion"));
#endif
        }
    }

    // Windows' own style would draw its light boxes under a dark palette's light text: once a
    // palette is dark, Fusion draws.
    void darkPalettesAreDrawnOnFusion()
    {
        initApplicationLook();
        const auto* design = qobject_cast<const QProxyStyle*>(QApplication::style());
        QVERIFY(design);
        PaletteScope dark(darkPalette());
        QCOMPARE(design->baseStyle()->name(), QStringLiteral("fusion"));
    }
};

QTEST_MAIN(BaseStyleTest)
#include "base_style_test.moc"
