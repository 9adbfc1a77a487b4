// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <QCommandLineParser>

#include "quillwright/build_info.h"

namespace quillwright::window {

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the mission information file for a Gloamreach mission."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A mission information file to open at start."),
                                 QStringLiteral("[FILE]"));

    CommandLine line;
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString error = parser.errorText().isEmpty()
                                  ? QStringLiteral("Only one FILE can be opened.")
                                  : parser.errorText();
        return {
            true, 2, QStringLiteral("quillwright: %1\nTry 'quillwright --help'.\n").arg(error), {}};
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quillwright"));
        return {true, 0, text, {}};
    }
    if (parser.isSet(version))
        return {true,
                0,
                QStringLiteral("quillwright %1\n")
                    .arg(QLatin1StringView(build::kVersion.data(), build::kVersion.size())),
                {}};
    if (!parser.positionalArguments().isEmpty())
        line.file = parser.positionalArguments().front();
    return line;
}

}  // namespace quillwright::window
