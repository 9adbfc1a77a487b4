// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app_font.h"
#include "command_line.h"
#include "form1.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const quillwright::window::CommandLine command =
        quillwright::window::parseCommandLine(arguments);
    if (command.exit) {
        std::fputs(qPrintable(command.output), command.exitCode == 0 ? stdout : stderr);
        return command.exitCode;
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the platform plugin would abort with a terse message of its own.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!platformChosen && !haveDisplay) {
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
    quillwright::window::applyDesignLook(app);
    quillwright::window::Form1 window;
    window.show();
    if (!command.file.isEmpty())
        window.openFile(command.file);
    return app.exec();
}
