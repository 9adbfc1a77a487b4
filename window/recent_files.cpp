// SPDX-License-Identifier: MIT
#include "recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "quillwright/private_folder.h"

#include "quillwright/build_info.h"

namespace quillwright::window {

namespace {

const QString kKey = QStringLiteral("recentFiles");
// The names the program gives Qt as its organisation and application, taken from the build
// here too: test programs, whose own names differ, use the same file.
const QString kName = QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size()));

// The list says which files the author works on: the settings file is the author's alone (0600)
// in a folder only the author can enter (0700), and nothing is stored in a folder that is a
// link or another user's.
void store(const QStringList& paths)
{
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, kName, kName);
    const QFileInfo file(stored.fileName());
#ifdef Q_OS_WIN
    const std::filesystem::path folderPath(file.absolutePath().toStdWString());
#else
    const std::filesystem::path folderPath(QFile::encodeName(file.absolutePath()).toStdString());
#endif
    const PrivateFolder folder = PrivateFolder::open(folderPath, Step::UseFolder);
    if (!folder.ok())
        return;
#ifdef Q_OS_UNIX
    // Qt writes the file afresh beside the old one and keeps the old one's mode; a file made
    // before the folder was private is made private first, and a new one is made 0600.
    folder.makePrivate(QFile::encodeName(file.fileName()).toStdString());
    const mode_t mask = ::umask(077);
#endif
    stored.setValue(kKey, paths);
    stored.sync();
#ifdef Q_OS_UNIX
    ::umask(mask);
#endif
}

}  // namespace

QStringList RecentFiles::list()
{
    const QSettings stored(QSettings::IniFormat, QSettings::UserScope, kName, kName);
    return stored.value(kKey).toStringList().mid(0, kMaximum);
}

void RecentFiles::add(const QString& path)
{
    // Kept as given: "link/../" tidied away by its letters would name another file.
    const QString native = QDir::toNativeSeparators(path);
    QStringList paths = list();
    paths.removeAll(native);
    paths.prepend(native);
    store(paths.mid(0, kMaximum));
}

void RecentFiles::remove(const QString& path)
{
    QStringList paths = list();
    paths.removeAll(QDir::toNativeSeparators(path));
    store(paths);
}

}  // namespace quillwright::window
