// SPDX-License-Identifier: MIT
#include "recent_files.h"

#include <QDir>
#include <QSettings>

namespace quillwright::window {

namespace {

const QString kKey = QStringLiteral("recentFiles");

void store(const QStringList& paths)
{
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillwright"),
                     QStringLiteral("Quillwright"));
    stored.setValue(kKey, paths);
}

}  // namespace

QStringList RecentFiles::list()
{
    const QSettings stored(QSettings::IniFormat, QSettings::UserScope,
                           QStringLiteral("Quillwright"), QStringLiteral("Quillwright"));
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
