// SPDX-License-Identifier: MIT
#include "recent_files.h"

#include <QDir>
#include <QSettings>

#include "quillwright/build_info.h"

namespace quillwright::window {

namespace {

const QString kKey = QStringLiteral("recentFiles");
// The names the program gives Qt as its organisation and application, taken from the build
// here too: test programs, whose own names differ, use the same file.
const QString kName = QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size()));

void store(const QStringList& paths)
{
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, kName, kName);
    stored.setValue(kKey, paths);
}

}  // namespace

QStringList RecentFiles::list()
{
    const QSettings stored(QSettings::IniFormat, QSettings::UserScope, kName, kName);
    return stored.value(kKey).toStringList().mid(0, kMaximum);
}

void RecentFiles::add(const QString& path)
{
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(path));
    QStringList paths = list();
    paths.removeAll(native);
    paths.prepend(native);
    store(paths.mid(0, kMaximum));
}

void RecentFiles::remove(const QString& path)
{
    QStringList paths = list();
    paths.removeAll(QDir::toNativeSeparators(QDir::cleanPath(path)));
    store(paths);
}

}  // namespace quillwright::window
