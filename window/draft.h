// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

#include "quillwright/mission_form.h"

namespace quillwright::window {

// A private copy of the form, kept on disk while the author types, so that a window closed
// without Create File (either exit closes at once, as it always has) loses nothing: the next
// start offers it back. Only changes since the keeper started count; a form back at that
// state keeps no draft. The file is the user's alone (0600) in a folder only the user can
// enter (0700).
class DraftKeeper : public QObject {
    Q_OBJECT

public:
    // Starts watching `form`, which must outlive the keeper.
    DraftKeeper(MissionForm& form, QString path, QObject* parent = nullptr);

    // Where drafts are kept by default: in the user's own application data folder.
    static QString defaultPath();

    const QString& path() const { return m_path; }
    bool hasDraft() const;
    // Writes what the form holds now, if it differs from where the keeper started.
    void saveNow();
    // Puts the draft's values into the form and removes the draft; false when there is none
    // or it cannot be read (then it stays where it is).
    bool restore();
    // The form is safe elsewhere (a file was written): the draft goes, and only later
    // changes make a new one.
    void settle();
    // Removes the draft without restoring it.
    void discard();

private:
    void changed();

    MissionForm& m_form;
    QString m_path;
    std::vector<ControlState> m_baseline;
    QTimer m_timer;
    bool m_quiet = false;
};

}  // namespace quillwright::window
