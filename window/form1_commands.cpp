// SPDX-License-Identifier: MIT
#include "form1.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include "about_box.h"
#include "command_line.h"
#include "design_style.h"
#include "quillwright/build_info.h"
#include "quillwright/cp1252.h"
#include "quillwright/mission_file.h"
#include "quillwright/mission_open.h"
#include "quillwright/output_path.h"

namespace quillwright::window {

namespace {

const QString kCaption =
    QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size()));

// The one local file a drag carries, or an empty string.
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

}  // namespace

void Form1::tell(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, kCaption, text, QMessageBox::Ok, this);
    box.exec();
}

void Form1::cboPlaDifficulty_Click() { followChoice(m_form, "cboPlaDifficulty"); }

void Form1::cboPlaBriefing_Click() { followChoice(m_form, "cboPlaBriefing"); }

void Form1::cmdCreateFile_Click()
{
    const std::string typed = m_form.text("txtCreOutputFile");
    if (typed.empty()) {
        tell(QStringLiteral("You must pick a path and name for your file first!"),
             QMessageBox::NoIcon);
        return;
    }
    // A name without a folder goes where the author last looked, never into the working folder
    // a shortcut or a launcher happened to give the program.
    const std::string path = outputPathFor(typed, m_lastFile);
    FileCheck check = FileCheck::forPath(m_known, path);
    WriteOutcome outcome = WriteMissionFile(m_form, path, m_scratch, check);
    while (!outcome.ok() && isQuestion(outcome.error->code)) {
        if (!askToReplace(*outcome.error))
            return;
        // The answer covers the file asked about, as it stood; the next try asks again if the
        // path has been turned to another meanwhile.
        check.waive(*outcome.error);
        outcome = WriteMissionFile(m_form, path, m_scratch, check);
    }
    if (outcome.written) {
        m_known = KnownFile{path, *outcome.written, Seen::Written};
        m_lastFile = path;
    }
    noteWriteOutcome(outcome.written.has_value(), QString::fromStdString(path));
    if (!outcome.ok() && outcome.error->code != Errc::NotConfirmed) {
        tell(tr("The mission file was not written.\n\n%1")
                 .arg(QString::fromStdString(describe(*outcome.error))),
             QMessageBox::Warning);
        return;
    }
    showPreview();
    rememberFileTexts();
    if (!outcome.ok())
        tell(QString::fromStdString(describe(*outcome.error)), QMessageBox::Warning);
    // Whoever agreed to lose the old file's characters has been told already.
    if (!outcome.unencodable.empty() && !check.answered(Errc::LosesCharacters)) {
        QStringList fields;
        for (const std::string& name : outcome.unencodable)
            fields << control(name)->accessibleName();
        tell(tr("The file was written, but some characters cannot be stored in it (it uses the "
                "Windows-1252 character set) and were written as \"?\".\n\nFields affected: %1")
                 .arg(fields.join(QStringLiteral(", "))),
             QMessageBox::Information);
    }
}

// A question whose safe answer, `keep` (Cancel when empty), is the default and the Escape key's
// answer; true only when the user picks `proceed`.
bool Form1::askFirst(const QString& text, const QString& proceed, QMessageBox::ButtonRole role,
                     const QString& keep)
{
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::NoButton, this);
    QPushButton* go = box.addButton(proceed, role);
    QPushButton* stay = keep.isEmpty() ? box.addButton(QMessageBox::Cancel)
                                       : box.addButton(keep, QMessageBox::RejectRole);
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    return box.clickedButton() == go;
}

// Cancel leaves the file on disk as it is.
bool Form1::askToReplace(const Error& question)
{
    return askFirst(QString::fromStdString(describe(question)) +
                        tr("\n\nReplace it with the mission file anyway? Cancel leaves it as it "
                           "is; another path can be chosen on this page."),
                    tr("&Replace"), QMessageBox::AcceptRole);
}

// Shows the file just written as it now stands on disk; nothing once its path leads to any
// other file (another user may swap a FIFO or a file of their own in at the path), and the
// read never waits on what stands there.
void Form1::showPreview()
{
    std::error_code error;
    std::optional<std::string> bytes;
    if (m_known && m_known->seen == Seen::Written)
        bytes = readKnownFile(*m_known, error);
    if (error) {
        m_preview->setPlainText(tr("(The file was written but could not be read back: %1)")
                                    .arg(QString::fromStdString(error.message())));
        return;
    }
    if (!bytes) {
        m_preview->clear();
        return;
    }
    QString text = QString::fromStdString(fromCp1252(*bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_preview->setPlainText(text);
    m_preview->moveCursor(QTextCursor::Start);
    m_preview->verticalScrollBar()->setValue(0);
    m_preview->horizontalScrollBar()->setValue(0);
}

void Form1::mnuOpen_Click()
{
    const QFileInfo current(
        QString::fromStdString(outputPathFor(m_form.text("txtCreOutputFile"), m_lastFile)));
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Mission Information File"), current.absolutePath(),
        tr("Text files (*.txt *.TXT *.Txt);;All files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void Form1::rememberFileTexts()
{
    m_fileTexts.clear();
    for (const ControlState& control : m_form.controls())
        m_fileTexts.push_back(control.text);
}

// Asks before Open replaces what the author typed since the last file was written or opened.
// The output path is in no file, and the two dates are the wizard's own: it sets them to today
// whenever the General page is shown.
bool Form1::mayReplaceChanges(const QString& path)
{
    bool changed = false;
    for (std::size_t i = 0; i < kFieldCount && i < m_fileTexts.size(); ++i) {
        const Field field = Field::at(i);
        if (field != Field("txtCreOutputFile") && field != Field("txtGenDate") &&
            field != Field("txtGenReleaseDate") && m_form.text(field) != m_fileTexts[i])
            changed = true;
    }
    if (!changed)
        return true;
    // Enter and Escape keep the author's text.
    return askFirst(tr("Your changes since the mission file was last created or opened are not in "
                       "any file yet.\n\nOpen \"%1\" in their place and lose them?")
                        .arg(shownName(path)),
                    tr("&Open and Lose Changes"), QMessageBox::DestructiveRole,
                    tr("&Keep Changes"));
}

bool Form1::openFile(const QString& path)
{
    // A name that does not reach exactly the file it names might reach another one.
    if (const QString why = nameRefusal(path); !why.isEmpty()) {
        tell(tr("The file \"%1\" was not opened.\n\n%2").arg(shownName(path), why),
             QMessageBox::Warning);
        return false;
    }
    const ReadOutcome read = loadMissionFile(path.toStdString());
    if (!read.ok()) {
        tell(tr("The file \"%1\" was not opened.\n\n%2")
                 .arg(shownName(path), QString::fromStdString(describe(*read.error))),
             QMessageBox::Warning);
        return false;
    }
    if (!mayReplaceChanges(path))
        return false;
    // The choice handlers are followChoice for their own box; the others need nothing.
    applyMissionFile(m_form, read, [this](Field field) { followChoice(m_form, field); });
    // Create File then writes the file back where it came from.
    const QString absolute = absoluteName(path);
    m_form.setText("txtCreOutputFile", QDir::toNativeSeparators(absolute).toStdString());
    m_lastFile = m_form.text("txtCreOutputFile");
    m_known.reset();
    if (read.identity)
        m_known = KnownFile{m_form.text("txtCreOutputFile"), *read.identity, Seen::Opened};
    // The preview showed the file last written, which is no longer the one beside the path.
    m_preview->clear();
    nameFileInCaption(path);
    rememberFileTexts();
    noteOpened(absolute);
    return true;
}

// The caption names the file the form was last opened from or written to.
void Form1::nameFileInCaption(const QString& path)
{
    setWindowTitle(tr("%1 \u2014 %2").arg(QFileInfo(path).fileName(), kCaption));
}

// Text boxes take dropped text themselves; a dropped file is the window's, wherever it lands.
void Form1::acceptFileDrops(QWidget* widget)
{
    widget->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!draggedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!draggedFile(drop->mimeData()).isEmpty()) {
            dropEvent(drop);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!draggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: a refusal's message box must not hold up the drag's source.
    QTimer::singleShot(0, this, [this, path] { openFile(path); });
}

// With the About box and the main window closed no window is left, and the program ends.
void Form1::endProgram()
{
    if (m_about)
        m_about->close();
    close();
}

void Form1::cmdExit_Click() { endProgram(); }

void Form1::mnuExit_Click()
{
    m_scratch.remove();
    endProgram();
}

frmAbout* Form1::aboutBox() const { return m_about; }

void Form1::mnuAbout_Click()
{
    if (!m_about) {
        m_about = new frmAbout(windowIcon());
        keepDesignFont(m_about);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

}  // namespace quillwright::window
