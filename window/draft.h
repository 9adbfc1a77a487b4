// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <vector>

#include "quillwright/mission_form.h"
#include "quillwright/mission_reader.h"
#include "quillwright/private_folder.h"

namespace quillwright::window {

// A draft that a window which is gone left behind: checked, and locked by the window that
// found it until it is restored, discarded or let go.
struct LeftDraft {
    QString stem;
    QDateTime when;
    std::vector<ControlState> controls;
    std::optional<PrivateFolder::Lock> lock;
};

// Each window's private copy of the form, kept on disk while the author types, so that a
// window closed without Create File (every exit still closes at once) loses nothing: the next
// start offers it back. A draft holds the form once it differs from the last file opened or
// written (at start, from the start-up form), and exists only while it does. Drafts live in a
// private folder (0700, the user's own, reached without following links), one file each
// (0600), and each window holds a lock on its own, so that another copy of the program offers
// only drafts whose window is gone.
class DraftKeeper : public QObject {
    Q_OBJECT

public:
    // Starts watching `form`, which must outlive the keeper; nothing is written before the
    // first change.
    DraftKeeper(MissionForm& form, QString folder, QObject* parent = nullptr);
    // Writes what is pending, then lets go of the draft for another start to find.
    ~DraftKeeper() override;

    // Where drafts are kept by default: the user's own application data folder.
    static QString defaultFolder();
    // The largest draft written or offered back: room for the largest file Open reads even
    // where every character is escaped in the draft's format (six bytes for one), in whole MiB
    // so that the sentence that names it is exact. A form beyond it is said not to be kept.
    static constexpr qint64 kMaxSize = 8 * qint64(kMaxMissionFileSize);
    static_assert(kMaxSize % (qint64(1) << 20) == 0);

    const QString& folder() const { return m_folderPath; }
    // Writes what the form holds now: the draft goes when the form is back where it started.
    void saveNow();
    // The drafts left by windows that are gone, newest first, each checked (a regular file of
    // the user's own, opened without waiting, at most kMaxSize, in the draft format of this
    // version). One that fails is set aside under another name, never offered again, and
    // `setAside` gets one sentence saying so.
    std::vector<LeftDraft> leftBehind(QStringList& setAside);
    // Puts the draft's values into the form and makes it this window's draft, which stays
    // until Create File writes the form or the author discards it.
    void restore(LeftDraft draft);
    // Deletes a draft left behind.
    void discard(LeftDraft draft);
    // The form is safe in a file (written or just opened): this window's draft goes, and only
    // later changes make a new one.
    void settle();

signals:
    // Drafts cannot be written: one sentence, once, until they can again (an empty one).
    void trouble(const QString& sentence);

private:
    void changed();
    bool hasChanges() const;
    bool openFolder();
    bool ownDraft();
    void failed(const QString& sentence);

    MissionForm& m_form;
    QString m_folderPath;
    std::optional<PrivateFolder> m_folder;
    // This window's draft is m_stem + ".json", locked through m_stem + ".lock".
    QString m_stem;
    std::optional<PrivateFolder::Lock> m_lock;
    std::vector<ControlState> m_baseline;
    QTimer m_timer;
    bool m_quiet = false;
    bool m_failing = false;
};

// Writes the pending draft of every keeper when the desktop session ends or the program is
// told to stop (SIGTERM, SIGHUP, SIGINT), then ends the program as the signal asks. Each
// keeper also writes when the desktop asks programs to keep their work (commitDataRequest).
void saveDraftsWhenTheSessionEnds();

}  // namespace quillwright::window
