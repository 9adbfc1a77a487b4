// SPDX-License-Identifier: MIT
#pragma once

// What a windowed program on Windows does for itself that a Linux program gets for free.

#include <QString>

namespace quillwright::window {

#ifdef Q_OS_WIN
// Writes `text` to the console of the command prompt the program was started from: Windows
// gives a windowed program none, so it borrows its parent's. False when there is no console
// to write to, or when the output goes to a file or a pipe, which the C library writes.
bool writeToParentConsole(const QString& text, bool error);

// Leaves a mark, for as long as the process runs, by which the installer and the uninstaller
// see that the program is running: it holds its own files open, and they could not be
// replaced or removed.
void markRunningCopy();
#else
inline bool writeToParentConsole(const QString&, bool) { return false; }
inline void markRunningCopy() {}
#endif

}  // namespace quillwright::window
