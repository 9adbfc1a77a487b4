// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace quillwright::window {

// The mission files last opened or written, newest first, kept with the user's settings.
class RecentFiles {
public:
    static constexpr int kMaximum = 6;

    static QStringList list();
    // Puts `path` first, once; the oldest beyond the maximum drop off.
    static void add(const QString& path);
    static void remove(const QString& path);
};

}  // namespace quillwright::window
