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
#include <QPushButton>
#include <QStatusBar>

#include "accessibility.h"
#include "command_line.h"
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
        QString label = shownName(paths[i]);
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
    // What a file holds is no draft: only the changes made after this one are.
    if (m_draft)
        m_draft->settle();
}

void Form1::noteWriteOutcome(bool written, const QString& path)
{
    announceOutcome(
        control("cmdCreateFile"),
        written ? tr("The mission file was written to %1.").arg(QDir::toNativeSeparators(path))
                : QString());
    if (!written)
        return;
    nameFileInCaption(path);
    RecentFiles::add(absoluteName(path));
    m_recentMenu->setEnabled(true);
    if (m_draft)
        m_draft->settle();
}

void Form1::keepDrafts(const QString& folder)
{
    m_draft = std::make_unique<DraftKeeper>(m_form, folder);
    connect(m_draft.get(), &DraftKeeper::trouble, this, &Form1::showDraftTrouble);
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (m_draft)
        m_draft->saveNow();
    QMainWindow::closeEvent(event);
}

// Said on a line below the pages, where it does not take the keys from the author's typing;
// the window grows by that line while it shows.
void Form1::showDraftTrouble(const QString& sentence)
{
    if (sentence.isEmpty() && !findChild<QStatusBar*>())
        return;
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setVisible(!sentence.isEmpty());
    statusBar()->showMessage(sentence);
    statusBar()->setToolTip(sentence);
    setFixedSize(sizeHint());
}

// Newest first, one question each: Restore ends the offer (the form holds one draft), Not Now
// (also Escape and the close box) keeps that draft for the next start, Discard deletes it.
void Form1::offerDraft()
{
    if (!m_draft)
        return;
    QStringList setAside;
    std::vector<LeftDraft> drafts = m_draft->leftBehind(setAside);
    if (!setAside.isEmpty())
        tell(setAside.join(QStringLiteral("\n\n")), QMessageBox::Information);
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        QString text = tr("Quillwright was closed on %1 without creating the file, and what was "
                          "typed then was kept.")
                           .arg(QLocale().toString(drafts[i].when, QLocale::ShortFormat));
        if (drafts.size() > 1)
            text += tr(" (Draft %1 of %2, newest first.)").arg(i + 1).arg(drafts.size());
        QMessageBox question(
            QMessageBox::Question,
            QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size())),
            text + tr("\n\nBring it back?"), QMessageBox::NoButton, this);
        QPushButton* restore = question.addButton(tr("&Restore"), QMessageBox::AcceptRole);
        QPushButton* later = question.addButton(tr("&Not Now"), QMessageBox::RejectRole);
        QPushButton* discard = question.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
        question.setDefaultButton(restore);
        question.setEscapeButton(later);
        question.exec();
        if (question.clickedButton() == restore) {
            m_draft->restore(std::move(drafts[i]));
            return;
        }
        if (question.clickedButton() == discard)
            m_draft->discard(std::move(drafts[i]));
    }
}

}  // namespace quillwright::window
