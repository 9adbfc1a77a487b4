// SPDX-License-Identifier: MIT
// What desktop users expect, beside the window's own menus, access keys and commands: Ctrl+O and
// Ctrl+Q, File > Open Recent, a draft that keeps what was typed, and what a screen reader
// hears after Create File.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>

#include "accessibility.h"
#include "form1.h"
#include "quillwright/build_info.h"
#include "recent_files.h"

namespace quillwright::window {

void Form1::addDesktopMenus(QMenu* file, QAction* before)
{
    for (QAction* action : file->actions()) {
        if (action->objectName() == QLatin1String("mnuOpen"))
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        else if (action->objectName() == QLatin1String("mnuExit"))
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    m_recentMenu = new QMenu(tr("Open &Recent"), file);
    m_recentMenu->setObjectName(QStringLiteral("mnuOpenRecent"));
    m_recentMenu->menuAction()->setObjectName(QStringLiteral("mnuOpenRecent"));
    file->insertMenu(before, m_recentMenu);
    // Filled when opened, so that another window's files show too.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Form1::showRecentFiles);
    m_recentMenu->setEnabled(!RecentFiles::list().isEmpty());
}

void Form1::showRecentFiles()
{
    m_recentMenu->clear();
    const QStringList paths = RecentFiles::list();
    for (int i = 0; i < paths.size(); ++i) {
        QString label = paths[i];
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        connect(entry, &QAction::triggered, this, [this, path = paths[i]] {
            // A file that is gone leaves the list; one kept back by the author's choice stays.
            if (!openFile(path) && !QFileInfo::exists(path))
                RecentFiles::remove(path);
            m_recentMenu->setEnabled(!RecentFiles::list().isEmpty());
        });
    }
}

void Form1::noteOpened(const QString& path)
{
    RecentFiles::add(path);
    m_recentMenu->setEnabled(true);
}

void Form1::noteWriteOutcome(bool written, const QString& path)
{
    announceOutcome(
        control("cmdCreateFile"),
        written ? tr("The mission file was written to %1.").arg(QDir::toNativeSeparators(path))
                : QString());
    if (!written)
        return;
    RecentFiles::add(QFileInfo(path).absoluteFilePath());
    m_recentMenu->setEnabled(true);
    if (m_draft)
        m_draft->settle();
}

void Form1::keepDrafts(const QString& path)
{
    m_draft = std::make_unique<DraftKeeper>(m_form, path);
}

void Form1::offerDraft()
{
    if (!m_draft || !m_draft->hasDraft())
        return;
    const QDateTime when = QFileInfo(m_draft->path()).lastModified();
    const QString name =
        QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size()));
    QMessageBox question(QMessageBox::Question, name,
                         tr("%1 was closed on %2 without creating the file, and what was "
                            "typed then was kept.\n\nBring it back?")
                             .arg(name, QLocale().toString(when, QLocale::ShortFormat)),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() == QMessageBox::Yes)
        m_draft->restore();
    else
        m_draft->discard();
}

}  // namespace quillwright::window
