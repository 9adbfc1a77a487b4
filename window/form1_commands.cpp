// SPDX-License-Identifier: MIT
#include "form1.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>

#include "about_box.h"
#include "quillwright/cp1252.h"
#include "quillwright/mission_file.h"

namespace quillwright::window {

namespace {

const QString kCaption = QStringLiteral("Quillwright");

}  // namespace

void Form1::tell(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, kCaption, text, QMessageBox::Ok, this);
    box.exec();
}

void Form1::cboPlaDifficulty_Click()
{
    const int index = m_form.listIndex("cboPlaDifficulty");
    if (index == 0 || index == 1)
        m_form.setEnabled("txtPlaDiffInfo", index == 1);
}

void Form1::cboPlaBriefing_Click()
{
    const int index = m_form.listIndex("cboPlaBriefing");
    if (index == 0 || index == 1) {
        m_form.setEnabled("txtPlaFileSize", index == 1);
        m_form.setEnabled("txtPlaLength", index == 1);
    }
}

void Form1::cmdCreateFile_Click()
{
    const std::string path = m_form.text("txtCreOutputFile");
    if (path.empty()) {
        tell(QStringLiteral("You must pick a path and name for your file first!"),
             QMessageBox::NoIcon);
        return;
    }
    const WriteOutcome outcome = WriteMissionFile(m_form, path, m_scratch);
    if (!outcome.ok()) {
        tell(tr("The mission file was not written.\n\n%1")
                 .arg(QString::fromStdString(outcome.error)),
             QMessageBox::Warning);
        return;
    }
    showPreview(QString::fromStdString(path));
    if (!outcome.unencodable.empty()) {
        QStringList fields;
        for (const std::string& name : outcome.unencodable)
            fields << control(name)->accessibleName();
        tell(tr("The file was written, but some characters cannot be stored in it (it uses the "
                "Windows-1252 character set) and were written as \"?\".\n\nFields affected: %1")
                 .arg(fields.join(QStringLiteral(", "))),
             QMessageBox::Information);
    }
}

// Shows the file as it now stands on disk.
void Form1::showPreview(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_preview->setPlainText(
            tr("(The file was written but could not be read back: %1)").arg(file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    QString text = QString::fromStdString(
        fromCp1252(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_preview->setPlainText(text);
    m_preview->moveCursor(QTextCursor::Start);
    m_preview->verticalScrollBar()->setValue(0);
    m_preview->horizontalScrollBar()->setValue(0);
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
    if (!m_about)
        m_about = new frmAbout(windowIcon());
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

}  // namespace quillwright::window
