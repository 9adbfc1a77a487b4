// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace quillwright::window {

struct CommandLine {
    // Set when the program is to end at once (help, version, an error) with this code after
    // printing `output` (to stderr for an error).
    bool exit = false;
    int exitCode = 0;
    QString output;
    // The mission information file to open at start, or empty.
    QString file;
};

// Needs no application object, so --help and --version work without a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace quillwright::window
