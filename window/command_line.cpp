// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "quillwright/build_info.h"
#include "quillwright/mission_form.h"
#include "quillwright/paths.h"

namespace quillwright::window {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("CommandLine", text); }

// What the system takes as one name; on Windows the arguments arrive as UTF-8.
#ifdef Q_OS_WIN
QString decoded(const QByteArray& bytes) { return QString::fromUtf8(bytes); }
QByteArray encoded(const QString& name) { return name.toUtf8(); }
constexpr qsizetype kPathBytes = 32767 * 3;
#else
QString decoded(const QByteArray& bytes) { return QFile::decodeName(bytes); }
QByteArray encoded(const QString& name) { return QFile::encodeName(name); }
// The longest path and name the system takes, in bytes (PATH_MAX counts the closing zero).
constexpr qsizetype kPathBytes = 4095;
#endif
constexpr qsizetype kNameBytes = 255;

// Bytes that are not text shown as \xNN, so that the message names the file without guessing.
QString escaped(const QByteArray& bytes)
{
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        // The longest run from `at` that is well-formed UTF-8.
        qsizetype end = at;
        for (qsizetype next = at + 1; next <= bytes.size() && next - at <= 4; ++next) {
            const QByteArray part = bytes.mid(at, next - at);
            const QString text = QString::fromUtf8(part);
            if (!text.contains(QChar::ReplacementCharacter) && text.toUtf8() == part)
                end = next;
        }
        if (end > at && static_cast<unsigned char>(bytes[at]) >= 0x20) {
            shown += QString::fromUtf8(bytes.mid(at, end - at));
            at = end;
        } else {
            shown += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[at]), 2, 16,
                                                 QLatin1Char('0'));
            ++at;
        }
    }
    return shown;
}

QString notOpened(const QString& shown, const QString& why)
{
    return tr("The file \"%1\" was not opened.\n\n%2").arg(shown, why);
}

QCommandLineParser& describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Writes the mission information file for a Gloamreach mission."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A mission information file to open at start."),
                                 QStringLiteral("[FILE]"));
    return parser;
}

}  // namespace

QString absoluteName(const QString& path)
{
    // Tidying "folder/../" away by the letters would be wrong where the folder is a link: the
    // system goes up from where the link leads.
    return QDir::isRelativePath(path) ? QDir::current().filePath(path) : path;
}

QString shownName(const QString& path)
{
    // Control characters and the other line ends are shown by their code, so that the message
    // names the file on one line and shows what sets it apart.
    QString visible;
    for (const QChar c : QDir::toNativeSeparators(path)) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7F || code == 0x85)
            visible += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        else if (code == 0x2028 || code == 0x2029)
            visible += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        else
            visible += c;
    }
    return QString::fromStdString(elideMiddle(visible.toStdString()));
}

QString nameRefusal(const QString& path)
{
    // The output path box holds one line; a name it would change there is one Create File
    // would write to instead of the file opened.
    const std::string boxed = QDir::toNativeSeparators(absoluteName(path)).toStdString();
    if (asOneLine(boxed) != boxed)
        return tr("Its path holds a line break, which the one-line output path box cannot show, "
                  "so Create File would write to another name. Rename the file to open it.");
    if (path.contains(QChar::ReplacementCharacter))
        return tr("Its name holds bytes that are not text in this system's encoding (shown as "
                  "\uFFFD), so it cannot be told apart from another file's name. Rename the file "
                  "to open it.");
    const QByteArray bytes = encoded(path);
    if (decoded(bytes) != path)
        return tr("Its name cannot be written in this system's encoding. Rename the file to "
                  "open it.");
    if (bytes.size() > kPathBytes)
        return tr("The path is %1 bytes long; the system takes at most %2.")
            .arg(bytes.size())
            .arg(kPathBytes);
    for (const QByteArray& name : bytes.split('/')) {
        if (name.size() > kNameBytes)
            return tr("A name in the path is %1 bytes long; the system takes at most %2.")
                .arg(name.size())
                .arg(kNameBytes);
    }
    return {};
}

CommandLine parseCommandLine(const QList<QByteArray>& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    describeOptions(parser);
    parser.addOption(help);
    parser.addOption(version);

    // The parser works on text; the names are kept as the bytes they came as. The options take
    // no values, so a name is what is not an option, and all that follows "--".
    QStringList texts;
    QList<QByteArray> names;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        texts << decoded(argument);
        if (i == 0)
            continue;
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (optionsEnded || !argument.startsWith('-') || argument == "-")
            names << argument;
    }

    CommandLine line;
    if (!parser.parse(texts) || names.size() > 1) {
        const QString error = parser.errorText().isEmpty()
                                  ? QStringLiteral("Only one FILE can be opened.")
                                  : parser.errorText();
        line.exit = true;
        line.exitCode = 2;
        line.output = QStringLiteral("quillwright: %1\nTry 'quillwright --help'.\n").arg(error);
        return line;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quillwright"));
        line.exit = true;
        line.output = text;
        return line;
    }
    if (parser.isSet(version)) {
        line.exit = true;
        line.output = QStringLiteral("quillwright %1\n")
                          .arg(QLatin1StringView(build::kVersion.data(), build::kVersion.size()));
        return line;
    }
    if (names.isEmpty())
        return line;
    const QByteArray& name = names.front();
    const QString file = decoded(name);
    if (encoded(file) != name) {
        line.refusal = notOpened(
            QString::fromStdString(elideMiddle(escaped(name).toStdString())),
            tr("Its name is not text in this system's encoding (UTF-8), so it cannot be opened "
               "as exactly the file it names. Rename the file to open it."));
        return line;
    }
    if (const QString why = nameRefusal(file); !why.isEmpty()) {
        line.refusal = notOpened(shownName(file), why);
        return line;
    }
    line.file = file;
    return line;
}

}  // namespace quillwright::window
