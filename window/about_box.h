// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QIcon;

namespace quillwright::window {

// Help > About: modeless and without an owner, so the main window stays usable and may
// cover it. Deletes itself when closed.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(const QIcon& icon);

    void cmdOK_Click();
};

}  // namespace quillwright::window
