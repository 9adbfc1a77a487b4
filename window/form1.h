// SPDX-License-Identifier: MIT
#pragma once

// Data flow: m_form (MissionForm) holds the one copy of everything the user enters. Widgets
// never hold state of their own: the user's edits go from widget to m_form (binding.cpp), and
// every change to m_form, whoever made it (the user, ShowGeneral, a drop-down handler, the
// file writer's placeholders, an opened file), comes back through its listener to the one
// widget that shows that control, before the change returns. Handlers read and write m_form,
// never widgets; building the file's text and reading one are the core's job
// (WriteMissionFile, loadMissionFile).

#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "about_box.h"
#include "draft.h"
#include "pages.h"
#include "quillwright/file_identity.h"
#include "quillwright/mission_form.h"
#include "quillwright/scratch_file.h"

class QMenu;
class QTabWidget;
class QTextEdit;

namespace quillwright::window {

class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(ScratchFile scratch = ScratchFile::inUserFolder(), QWidget* parent = nullptr);
    ~Form1() override;

    MissionForm& form() { return m_form; }
    const ScratchFile& scratchFile() const { return m_scratch; }
    // The widget or frame of that name, or nullptr.
    QWidget* control(std::string_view name) const;
    frmAbout* aboutBox() const;

    void HideFrames();
    void ShowGeneral();
    void ShowPlaying();
    void ShowLoading();
    void ShowCopyright();
    void ShowCreate();

    void TabStrip1_Click();
    void cboPlaDifficulty_Click();
    void cboPlaBriefing_Click();
    void cmdCreateFile_Click();
    void cmdExit_Click();
    void mnuOpen_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

    // Fills the form from the mission information file at `path`, which Create File then
    // writes back; a file that cannot be read leaves the form as it was and says why. Where
    // the form holds changes that are in no file yet, asks first; kept changes open nothing.
    bool openFile(const QString& path);

    static QString todayText();

    // Beside the window's own commands, what desktop users expect (form1_desktop.cpp): a private
    // draft of the form kept in `folder` while the author types, and the offer to bring back
    // the drafts of windows that are gone, which does nothing when there are none.
    void keepDrafts(const QString& folder);
    DraftKeeper* draftKeeper() const { return m_draft.get(); }
    void offerDraft();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way out keeps the draft's last change before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void buildMenus();
    void buildClientArea();
    void setFocusOrder();
    void addPageKeys();
    void stepPage(int step);
    void showFrame(int index);
    void connectControls();
    void acceptFileDrops(QWidget* widget);
    void showPreview();
    void rememberFileTexts();
    bool mayReplaceChanges(const QString& path);
    void endProgram();
    void tell(const QString& text, QMessageBox::Icon icon);
    void addDesktopMenus(QMenu* file, QAction* before);
    void showRecentFiles();
    void noteWriteOutcome(bool written, const QString& path);
    void noteOpened(const QString& path);
    void nameFileInCaption(const QString& path);
    void showDraftTrouble(const QString& sentence);
    bool askFirst(const QString& text, const QString& proceed, QMessageBox::ButtonRole role,
                  const QString& keep = {});
    bool askToReplace(const Error& question);

    MissionForm m_form;
    // The context of every connection that writes into m_form: declared after it, so it goes
    // first and no widget torn down later can reach a form that is gone.
    QObject m_formLinks;
    ScratchFile m_scratch;
    BuiltPages m_pages;
    QTabWidget* m_tabStrip = nullptr;
    QTextEdit* m_preview = nullptr;
    QPointer<frmAbout> m_about;
    QMenu* m_recentMenu = nullptr;
    // Declared after m_form, which it watches, so it goes first.
    std::unique_ptr<DraftKeeper> m_draft;
    // The file Open read or Create File last wrote, so that Create File notices when its path
    // now leads to another file or the file changed meanwhile.
    std::optional<KnownFile> m_known;
    // The file last opened or written (an absolute path): a name typed without a folder goes
    // beside it.
    std::string m_lastFile;
    // The texts as the last file written or opened holds them (at start-up, as they start).
    std::vector<std::string> m_fileTexts;
};

// The drop-downs whose choice has a handler of its own.
struct ChoiceHandler {
    Field field;
    void (Form1::*run)();
};
inline constexpr ChoiceHandler kChoiceHandlers[] = {
    {"cboPlaDifficulty", &Form1::cboPlaDifficulty_Click},
    {"cboPlaBriefing", &Form1::cboPlaBriefing_Click},
};

}  // namespace quillwright::window
