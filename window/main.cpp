// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_font.h"
#include "command_line.h"
#include "form1.h"

namespace {

int finish(const quillwright::window::CommandLine& command)
{
    std::fputs(qPrintable(command.output), command.exitCode == 0 ? stdout : stderr);
    return command.exitCode;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Qt's own options (-platform, -style, ...) are taken out of the arguments by QApplication.
bool platformOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Help and version need no display, so they are answered before any application object
    // exists. Anything this first look cannot read may be one of Qt's own options: it is read
    // again once QApplication has taken those out.
    const auto early = quillwright::window::parseCommandLine(arguments);
    if (early.exit && early.exitCode == 0)
        return finish(early);

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the platform plugin would abort with a terse message of its own.
    const bool platformChosen =
        std::getenv("QT_QPA_PLATFORM") != nullptr || platformOption(argc, argv);
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!platformChosen && !haveDisplay) {
        // Nothing can start: a mistyped option is the more useful thing to hear about.
        if (early.exit)
            return finish(early);
        std::fputs("Quillwright needs a graphical desktop: no display was found (DISPLAY and "
                   "WAYLAND_DISPLAY are not set).\n",
                   stderr);
        return 1;
    }
#endif
#ifdef SIGXFSZ
    // A file-size limit then fails the write, which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    const auto command = quillwright::window::parseCommandLine(app.arguments());
    if (command.exit)
        return finish(command);
    quillwright::window::applyDesignLook(app);
    quillwright::window::Form1 window;
    window.show();
    if (!command.file.isEmpty())
        window.openFile(command.file);
    return app.exec();
}
