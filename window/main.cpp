// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "design_style.h"
#include "form1.h"
#include "quillwright/build_info.h"
#include "windows_process.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

const std::string kNoDesktopText =
    std::string(quillwright::build::kAppName) + " needs a graphical desktop: ";
const char* const kNoDesktop = kNoDesktopText.c_str();

// A display that is named but cannot be opened (a stale DISPLAY, a display whose server is
// gone, a compositor that is not running) makes Qt end the process with a terse message of its
// own. While the application object is being made, Qt's messages wait here; if Qt gives up, the
// program says in one sentence what is wrong and ends with 1, as without any display.
QtMessageHandler g_qtHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage>* g_heldMessages = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        g_heldMessages->push_back({type, QByteArray(context.category), message});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "%sthe display could not be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n",
                 kNoDesktop, display ? display : "(not set)", wayland ? wayland : "(not set)");
    std::_Exit(1);
}

// Makes the application object with Qt's start-up messages held back, and passes them on once
// it stands.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv)
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    // Elsewhere the desktop is always there; a failure to start is something else.
    return std::make_unique<QApplication>(argc, argv);
#endif
    std::vector<HeldMessage> held;
    g_heldMessages = &held;
    g_qtHandler = qInstallMessageHandler(holdStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    g_heldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return app;
}

int finish(const quillwright::window::CommandLine& command)
{
    if (quillwright::window::writeToParentConsole(command.output, command.exitCode != 0))
        return command.exitCode;
    std::fputs(qPrintable(command.output), command.exitCode == 0 ? stdout : stderr);
    return command.exitCode;
}

// Where "--" stands, or argc. What follows it is names only, which Qt must not see: it takes its
// own options (-reverse, -style, ...) out of whatever it is handed.
int endOfOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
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

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Without a display the platform plugin would abort with a terse message of its own: the exit
// code when nothing can start, or nothing.
std::optional<int> refuseWithoutDisplay(const quillwright::window::CommandLine& early,
                                        int optionsEnd, char** argv)
{
    const bool platformChosen =
        std::getenv("QT_QPA_PLATFORM") != nullptr || platformOption(optionsEnd, argv);
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    };
    if (platformChosen || named("DISPLAY") || named("WAYLAND_DISPLAY"))
        return std::nullopt;
    // Nothing can start: a mistyped option is the more useful thing to hear about.
    if (early.exit)
        return finish(early);
    std::fprintf(stderr, "%sno display was found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
                 kNoDesktop);
    return 1;
}
#endif

void nameTheApplication()
{
    const QString name = QString::fromUtf8(quillwright::build::kAppName.data(),
                                           qsizetype(quillwright::build::kAppName.size()));
    QCoreApplication::setOrganizationName(name);
    QCoreApplication::setApplicationName(name);
    // Named as the desktop entry is, so that docks and task bars find its icon and name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(
        quillwright::build::kAppId.data(), qsizetype(quillwright::build::kAppId.size())));
}

// The arguments Qt left of its part, then every name after "--", as the system gave them.
QList<QByteArray> argumentsLeft(int argc, char** argv, char** qtArguments, int qtCount,
                                int optionsEnd)
{
    QList<QByteArray> ours;
#ifdef Q_OS_WIN
    // argv holds the arguments in the code page, which cannot hold every name: each one Qt
    // left, and each name after "--", is taken from the system's UTF-16 command line, where it
    // stands at the same place. Should the two be split differently, argv is all there is.
    int wideCount = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
    const auto exactly = [&](char* argument) {
        const int at = int(std::find(argv, argv + argc, argument) - argv);
        if (wide && wideCount == argc && at < argc)
            return QString::fromWCharArray(wide[at]).toUtf8();
        return QString::fromLocal8Bit(argument).toUtf8();
    };
    for (int i = 0; i < qtCount; ++i)
        ours << exactly(qtArguments[i]);
    for (int i = optionsEnd; i < argc; ++i)
        ours << exactly(argv[i]);
    ::LocalFree(wide);
#else
    for (int i = 0; i < qtCount; ++i)
        ours << QByteArray(qtArguments[i]);
    for (int i = optionsEnd; i < argc; ++i)
        ours << QByteArray(argv[i]);
#endif
    return ours;
}

int runWindow(QApplication& app, const quillwright::window::CommandLine& command)
{
    quillwright::window::applyDesignLook(app);
    quillwright::window::markRunningCopy();
    quillwright::window::Form1 window;
    window.keepDrafts(quillwright::window::DraftKeeper::defaultFolder());
    quillwright::window::saveDraftsWhenTheSessionEnds();
    window.show();
    if (!command.file.isEmpty()) {
        window.openFile(command.file);
    } else if (!command.refusal.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), command.refusal,
                        QMessageBox::Ok, &window);
        box.exec();
    } else {
        window.offerDraft();
    }
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    // Names stay the bytes they were given as.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // Help and version need no display, so they are answered before any application object
    // exists. Anything this first look cannot read may be one of Qt's own options: it is read
    // again once QApplication has taken those out.
    const auto early = quillwright::window::parseCommandLine(arguments);
    const int optionsEnd = endOfOptions(argc, argv);
    if (early.exit && early.exitCode == 0)
        return finish(early);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (const std::optional<int> refused = refuseWithoutDisplay(early, optionsEnd, argv))
        return *refused;
#endif
#ifdef SIGXFSZ
    // A file-size limit then fails the write, which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    nameTheApplication();
    // Qt sees what comes before "--"; it keeps these for the whole run.
    std::vector<char*> qtArguments(argv, argv + optionsEnd);
    qtArguments.push_back(nullptr);
    int qtCount = optionsEnd;
    const std::unique_ptr<QApplication> application = startApplication(qtCount, qtArguments.data());
    const auto command = quillwright::window::parseCommandLine(
        argumentsLeft(argc, argv, qtArguments.data(), qtCount, optionsEnd));
    if (command.exit)
        return finish(command);
    return runWindow(*application, command);
}
