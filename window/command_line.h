// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillwright::window {

struct CommandLine {
    // Set when the program is to end at once (help, version, an error) with this code after
    // printing `output` (to stderr for an error).
    bool exit = false;
    int exitCode = 0;
    QString output;
    // The mission information file to open at start, or empty.
    QString file;
    // Set instead of `file` when the name given cannot reach exactly the file it names: the
    // message the window shows.
    QString refusal;
};

// `arguments` as the system handed them over, bytes and all (on Windows, UTF-8). Everything
// after "--" is a name. Needs no application object, so --help and --version work without a
// display.
CommandLine parseCommandLine(const QList<QByteArray>& arguments);

// Why `path`, a name as the desktop hands it over (the file dialog, a drop, the recent list),
// cannot be opened as exactly the file it names; empty when it can.
QString nameRefusal(const QString& path);

// `path` made absolute, as the output path box and the recent list keep it: a relative one has
// the working folder put in front, and nothing else is changed.
QString absoluteName(const QString& path);

// A path as messages show it: a long one cut in the middle, so that the box fits the screen.
QString shownName(const QString& path);

}  // namespace quillwright::window
