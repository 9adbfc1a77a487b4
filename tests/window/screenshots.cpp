// SPDX-License-Identifier: MIT
// quillwright_screenshots DIR [dark]: saves each page, the Create page after a Create File,
// and the About box as PNG files in DIR, for the README and for review; with "dark", under a
// dark desktop palette.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "gui_support.h"

using quillwright::ScratchFile;
using quillwright::window::Form1;

namespace {

bool save(QWidget* widget, const QDir& dir, const QString& name)
{
    QApplication::processEvents();
    const bool saved = widget->grab().save(dir.filePath(name));
    if (!saved)
        std::fprintf(stderr, "could not save %s\n", qPrintable(name));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The Create File below must not reach the user's own list of recent files.
    QStandardPaths::setTestModeEnabled(true);
    quillwright::window::applyDesignLook(app);
    if (argc < 2 || argc > 3 || (argc == 3 && qstrcmp(argv[2], "dark") != 0)) {
        std::fputs("usage: quillwright_screenshots DIR [dark]\n", stderr);
        return 2;
    }
    if (argc == 3) {
        // Polished by the style, as Qt polishes a palette that a desktop theme hands over.
        QPalette dark = quillwright::window::test::darkPalette();
        QApplication::style()->polish(dark);
        QApplication::setPalette(dark);
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    Form1 window(ScratchFile(work.filePath(QStringLiteral("ya.qvx")).toStdString()));
    window.show();
    bool ok = QTest::qWaitForWindowExposed(&window);

    auto* tabs = qobject_cast<QTabWidget*>(window.control("TabStrip1"));
    const char* names[] = {"general", "playing", "loading", "copyright", "create"};
    for (int page = 0; page < 5; ++page) {
        tabs->setCurrentIndex(page);
        ok &= save(&window, dir, QStringLiteral("page-%1-%2.png").arg(page + 1).arg(names[page]));
    }

    window.form().setText("txtGenAuthor", "Ada Rook");
    window.form().setText("txtGenDescription",
                          "Storm the cliff keep at dawn: three ways in, one way out, and a "
                          "bell that wakes the whole garrison.");
    window.form().setText("txtPlaLevelName", "The Bell at Dawn");
    window.form().setText("txtCreOutputFile",
                          work.filePath(QStringLiteral("Mission-Info.txt")).toStdString());
    window.cmdCreateFile_Click();
    ok &= save(&window, dir, QStringLiteral("create-after-create-file.png"));

    ok &= window.windowIcon().pixmap(128, 128).save(dir.filePath(QStringLiteral("icon-128.png")));

    window.mnuAbout_Click();
    ok &= QTest::qWaitForWindowExposed(window.aboutBox());
    ok &= save(window.aboutBox(), dir, QStringLiteral("about.png"));
    return ok ? 0 : 1;
}
