// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextEdit>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <tuple>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "command_line.h"
#include "gui_support.h"
#include "quillwright/build_info.h"
#include "quillwright/mission_file.h"
#include "recent_files.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

// A file as Create File writes it for a form filled in with the awkward cases: typed line
// breaks and runs of spaces, free text in a drop-down, "Yes" chosen with a typed length.
QByteArray awkwardFile(const ScratchFile& scratch)
{
    // The expected bytes come from buildMissionFile itself, so the round trip is checked against
    // exactly what the writer produces for these inputs. The WriteOutcome it fills is not
    // inspected.
    MissionForm form;
    // Both dates get fixed values, so the written text does not change from run to run.
    form.setText("txtGenDate", "Jun 12, 1999");
    form.setText("txtGenReleaseDate", "Jun 12, 1999");
    fillListsAndDefaults(form);
    // The author keeps a doubled inner space and a trailing space. The test reads the opened field
    // back with both still there.
    form.setText("txtGenAuthor", "Zo\u00EB  Rook ");
    // Leading spaces, CRLF breaks inside and at the end, and a run of three spaces are all here.
    // Reopening and writing again must reproduce them byte for byte.
    form.setText("txtGenDescription", "  Storm the keep\r\nat dawn:   three ways in, one way out, "
                                      "and a bell that wakes the garrison. \r\n");
    // "Parchment" is typed text rather than a list item. After reopening, cboPlaMap must show it
    // as current text with index -1.
    form.setText("cboPlaMap", "Parchment");
    // Dependent boxes are enabled explicitly before their text is set. After reopening, the test
    // expects the window to have enabled them itself from the chosen items.
    form.chooseItem("cboPlaDifficulty", 1);
    form.setEnabled("txtPlaDiffInfo", true);
    form.setText("txtPlaDiffInfo", "Squire, Knight");
    form.chooseItem("cboPlaBriefing", 1);
    form.setEnabled("txtPlaLength", true);
    form.setEnabled("txtPlaFileSize", true);
    form.setText("txtPlaLength", "90");
    form.setText("txtCopPart2", std::string(90, 'x') + " short");
    // The outcome is only a required out-parameter here; nothing reads it afterwards.
    WriteOutcome outcome;
    const std::string bytes = buildMissionFile(form, scratch, outcome);
    // QByteArray is built with an explicit size, so every byte of the std::string is copied,
    // including any NUL.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray golden()
{
    // QUILLWRIGHT_TEST_DATA is a string-literal macro joined at compile time to the file name. The
    // tests rely on this reference file holding an Author line that reads "Not Entered", which
    // several of them replace to tell copies apart.
    return readFile(QStringLiteral(QUILLWRIGHT_TEST_DATA "/startup_jun_12_1999.txt"));
}

void clearRecentFiles()
{
    // The recent list outlives each WindowFixture. Tests that count entries empty it first and
    // again at the end, so earlier or later tests cannot shift the counts.
    for (const QString& path : RecentFiles::list())
        RecentFiles::remove(path);
}

std::string shownPath(const QString& path)
{
    // Builds the form in which the window shows a path: absolute, with the platform's separators.
    // This lets comparisons against txtCreOutputFile pass on Windows and Unix alike.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString();
}

// Sends a drag carrying `url` over `target` and drops it there.
bool dropUrl(QWidget* target, const QUrl& url)
{
    QMimeData data;
    data.setUrls({url});
    const QPoint at = target->rect().center();
    // The drag-enter goes first, as in a real drag. A widget that refuses it would never get the
    // drop, so both acceptances are required for true.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

bool dropFile(QWidget* target, const QString& path)
{
    return dropUrl(target, QUrl::fromLocalFile(path));
}

#ifdef Q_OS_UNIX
// Files whose names are not text, which QTemporaryDir cannot take away itself.
struct RawNames {
    // Names are kept as raw bytes, so the destructor can unlink exactly what was created without
    // any encoding round trip.
    QList<QByteArray> names;
    void plant(const QByteArray& name, const QByteArray& bytes)
    {
        // The path goes to std::ofstream as bytes, bypassing QString conversion. Binary mode keeps
        // the content's line endings unchanged.
        std::ofstream(name.constData(), std::ios::binary) << bytes.toStdString();
        names << name;
    }
    ~RawNames()
    {
        // Each RawNames is declared after its WindowFixture, so it is destroyed first. Its files
        // are then gone before the fixture's temporary folder is removed.
        for (const QByteArray& name : names)
            ::unlink(name.constData());
    }
};
#endif

// Passing this button text to answerQuestions chooses to open despite edits. An empty answer
// leaves the default button, which the tests observe keeping the changes.
const QString kOpenAnyway = QStringLiteral("&Open and Lose Changes");

void clickCreateFile(WindowFixture& f)
{
    // cmdCreateFile sits on page 4, so that page is shown before the click.
    f.showPage(4);
    QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton);
}

}  // namespace

class OpenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test slot, so every window is laid out with the same look.
    void initTestCase() { initApplicationLook(); }

    void openThenCreateFileWritesTheSameBytesBack()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("Bell at Dawn.txt"));
        // awkwardFile gets its own ScratchFile path under the fixture folder, apart from the one
        // the window holds.
        const QByteArray original = awkwardFile(ScratchFile(f.path("other.qvx").toStdString()));
        writeFile(path, original);

        // A successful open returns true and sets the output path box to the opened file. Create
        // File then writes back to that same path.
        QVERIFY(f.window->openFile(path));
        QCOMPARE(f.window->form().text("txtCreOutputFile"), shownPath(path));
        QCOMPARE(f.widget<QLineEdit>("txtGenDate")->text(), QStringLiteral("Jun 12, 1999"));
        QCOMPARE(f.widget<QLineEdit>("txtGenAuthor")->text(), QStringLiteral("Zo\u00EB  Rook "));
        // Chosen from the list as a user would, so the handlers enabled what depends on them.
        QCOMPARE(f.widget<QComboBox>("cboPlaBriefing")->currentIndex(), 1);
        QVERIFY(f.widget("txtPlaLength")->isEnabled());
        QVERIFY(f.widget("txtPlaDiffInfo")->isEnabled());
        QCOMPARE(f.widget<QComboBox>("cboPlaMap")->currentText(), QStringLiteral("Parchment"));
        // -1 means the typed map name matched no list item, yet it is still shown.
        QCOMPARE(f.widget<QComboBox>("cboPlaMap")->currentIndex(), -1);

        f.showPage(4);
        // No message box may appear while writing back: no overwrite prompt and no error. The file
        // must then equal the original bytes exactly.
        const CaughtMessage caught =
            answerMessages([&] { QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton); });
        QCOMPARE(caught.count, 0);
        QCOMPARE(readFile(path), original);
    }

    void fileMenuOpensThroughATextFileDialog()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("Mission-Info.txt"));
        writeFile(path, golden());
        auto* menu = f.window->findChild<QMenu*>(QStringLiteral("mnuFile"));
        QStringList entries;
        // Each entry is recorded as objectName=text, so one comparison checks the order, the names
        // and the access keys of exactly three actions.
        for (const QAction* action : menu->actions())
            entries << action->objectName() + QLatin1Char('=') + action->text();
        QCOMPARE(entries,
                 (QStringList{"mnuOpen=&Open...", "mnuOpenRecent=Open &Recent", "mnuExit=E&xit"}));
        QCOMPARE(menu->actions().front()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));

        QStringList filters;
        // trigger() returns only after the modal file dialog closes. A 10 ms timer therefore polls
        // for the dialog and answers it from inside the dialog's own event loop.
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Ticks that fire before the dialog is up, or after it closes, find no QFileDialog and
            // do nothing.
            if (!dialog)
                return;
            filters = dialog->nameFilters();
            // Typed into the name box: selectFile() leaves a focused box as it is.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        timer.start();
        menu->actions().front()->trigger();
        // value(0) gives an empty string when there are no filters, so the check fails cleanly
        // instead of indexing out of range.
        QVERIFY(filters.value(0).startsWith(QStringLiteral("Text files (*.txt")));
        QCOMPARE(f.window->form().text("txtCreOutputFile"), shownPath(path));
        QCOMPARE(f.window->form().text("txtGenDate"), "Jun 12, 1999");
    }

    // Ctrl+O and Ctrl+Q work from inside a field, beside the menus and their access keys.
    void controlOOpensAndControlQExits()
    {
        WindowFixture f;
        // Counting dialogs catches a Ctrl+O handled twice, once by the field and once by the
        // window: exactly one dialog must open.
        int dialogs = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->reject();
            }
        });
        timer.start();
        QWidget* author = f.widget("txtGenAuthor");
        author->setFocus();
        // The shortcut is sent to the focused line edit, not to the window, to show that the field
        // does not swallow it.
        QTest::keyClick(author, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs, 1);
        timer.stop();

        // The scratch file is made to exist first, so its absence after Ctrl+Q shows that exiting
        // deleted it.
        writeFile(QString::fromStdString(f.window->scratchFile().path().string()), "x");
        // Window-context shortcuts fire only in the active window, so Ctrl+Q waits until the
        // window is active.
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(author, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f.window->isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(f.window->scratchFile().path().string())));
    }

    // Files opened or written come first in File > Open Recent, each once, at most six; an
    // entry opens its file, and one that is gone is said so and dropped.
    void openRecentOffersTheLastFiles()
    {
        clearRecentFiles();
        WindowFixture f;
        auto* recent = f.window->findChild<QMenu*>(QStringLiteral("mnuOpenRecent"));
        // With the list emptied, the submenu starts disabled.
        QVERIFY(!recent->isEnabled());
        QStringList paths;
        // Each path is prepended, so paths[0] is the newest (mission-6) and paths[6] the oldest
        // (mission-0). After seven opens the six-entry list holds mission-6 down to mission-1.
        for (int i = 0; i < 7; ++i) {
            paths.prepend(f.path(QStringLiteral("mission-%1.txt").arg(i)));
            writeFile(paths.front(), golden());
            QVERIFY(f.window->openFile(paths.front()));
        }
        // Reopening paths[3] moves it to the front rather than adding a second copy. Writing
        // written.txt then goes in front of it, pushing out mission-1. The result is written, m3,
        // m6, m5, m4, m2, which is the expected list.
        QVERIFY(f.window->openFile(paths[3]));
        const QString written = f.path(QStringLiteral("written.txt"));
        f.window->form().setText("txtCreOutputFile", written.toStdString());
        f.window->cmdCreateFile_Click();
        const QStringList expected{written, paths[3], paths[0], paths[1], paths[2], paths[4]};
        QStringList shown;
        for (const QString& path : expected)
            shown << QDir::toNativeSeparators(path);
        QCOMPARE(RecentFiles::list(), shown);
        QVERIFY(recent->isEnabled());

        // Emitting aboutToShow rebuilds the entries as opening the menu would, without popping it
        // up.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 6);
        // Entries are numbered with access keys from &1. The third is shown[2], which is paths[0].
        QCOMPARE(recent->actions()[2]->text(), QStringLiteral("&3 ") + shown[2]);
        recent->actions()[2]->trigger();
        // Opening from the list moves paths[0] to the front, so the entry indexes used below refer
        // to this new order.
        QCOMPARE(f.window->form().text("txtCreOutputFile"), shownPath(paths[0]));
        // Kept back by the author's own changes: nothing opens, and the entry stays.
        QTest::keyClick(f.widget("txtGenAuthor"), Qt::Key_A, Qt::ControlModifier);
        typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
        emit recent->aboutToShow();
        // Entry 1 is written.txt. Leaving the default answer keeps the edits, opens nothing, and
        // leaves the list at six.
        const Asked kept = answerQuestions({}, [&] { recent->actions()[1]->trigger(); });
        QCOMPARE(kept.count, 1);
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");
        QCOMPARE(RecentFiles::list().size(), 6);
        // Entry 0 is now paths[0], a copy of the reference file, so its Author line resets the
        // field to "Not Entered".
        answerQuestions(kOpenAnyway, [&] { recent->actions()[0]->trigger(); });
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Not Entered");

        QFile::remove(paths[1]);
        emit recent->aboutToShow();
        QAction* gone = nullptr;
        // The deleted file is found by its text, because opening entries has reordered the menu
        // since shown was built.
        for (QAction* entry : recent->actions()) {
            if (entry->text().endsWith(shown[3]))
                gone = entry;
        }
        QVERIFY(gone);
        const CaughtMessage refused = answerMessages([&] { gone->trigger(); });
        QCOMPARE(refused.count, 1);
        // The missing file produces one message and is dropped from the stored list.
        QVERIFY(!RecentFiles::list().contains(shown[3]));
        clearRecentFiles();
    }

    void commandLineNamesTheFileToOpen()
    {
        // One plain argument is the file. An unknown option, or a second file, ends with exit code
        // 2. No argument gives an empty name.
        const CommandLine line = parseCommandLine({"quillwright", "missions/Bell.txt"});
        QVERIFY(!line.exit);
        QCOMPARE(line.file, QStringLiteral("missions/Bell.txt"));
        QCOMPARE(parseCommandLine({"quillwright", "-reverse"}).exitCode, 2);
        QCOMPARE(parseCommandLine({"quillwright"}).file, QString());
        QCOMPARE(parseCommandLine({"quillwright", "a.txt", "b.txt"}).exitCode, 2);

        WindowFixture f;
        const QString path = f.path(QStringLiteral("started.txt"));
        writeFile(path, golden());
        // The path goes through toUtf8, as bytes from argv would, before it is parsed and opened.
        QVERIFY(f.window->openFile(parseCommandLine({"quillwright", path.toUtf8()}).file));
        QCOMPARE(f.window->form().text("txtCreOutputFile"), shownPath(path));
    }

#ifdef Q_OS_UNIX
    // Each name comes as the system hands it over, with a decoy beside it that a lossy reading
    // of the name would reach; the program opens exactly the named file or refuses, from the
    // command line and from the desktop's routes (the dialog, a drop, the recent list) alike.
    void namesAreTheirBytes()
    {
        struct NameCase {
            const char* name;
            QByteArray file;
            QByteArray decoy;
            QList<QByteArray> arguments;
            bool opens;
            QString said;  // in the refusal
        };
        // 2,048 copies of "x/" make 4,096 bytes; with "m.txt" that is 4,101. The case plants no
        // named file and only a decoy m.txt at the top.
        const QByteArray deep = QByteArray("x/").repeated(2048) + "m.txt";
        const QList<NameCase> cases = {
            {"Latin-1 byte",
             "caf\xE9.txt",
             "caf\xEF\xBF\xBD.txt",
             {"quillwright", "caf\xE9.txt"},
             false,
             QStringLiteral("\"caf\\xe9.txt\" was not opened")},
            {"invalid UTF-8",
             "\xFF\xFEm.txt",
             "\xEF\xBF\xBD\xEF\xBF\xBDm.txt",
             {"quillwright", "\xFF\xFEm.txt"},
             false,
             QStringLiteral("\\xff\\xfem.txt")},
            {"leading dash after --",
             "-reverse",
             "reverse",
             {"quillwright", "--", "-reverse"},
             true,
             {}},
            {"-- as a name", "--", "-", {"quillwright", "--", "--"}, true, {}},
            // The one-line output path box would show these with a space, and Create File would
            // write there.
            {"line break",
             "two\nlines.txt",
             "two lines.txt",
             {"quillwright", "two\nlines.txt"},
             false,
             QStringLiteral("\"two\\x0alines.txt\" was not opened")},
            {"line separator",
             "two\xE2\x80\xA8lines.txt",
             "two lines.txt",
             {"quillwright", "--", "two\xE2\x80\xA8lines.txt"},
             false,
             QStringLiteral("holds a line break, which the one-line output path box cannot show")},
            {"line break at the end",
             "end.txt\r\n",
             "end.txt",
             {"quillwright", "end.txt\r\n"},
             false,
             QStringLiteral("end.txt\\x0d\\x0a\"")},
            {"path of 4,101 bytes",
             {},
             "m.txt",
             {"quillwright", deep},
             false,
             QStringLiteral("The path is 4101 bytes long; the system takes at most 4095.")},
        };
        // Relative arguments resolve against the working folder. It is moved into each fixture's
        // folder and restored after each case.
        const QString previous = QDir::currentPath();
        for (const NameCase& c : cases) {
            WindowFixture f;
            QVERIFY(QDir::setCurrent(f.folder.path()));
            RawNames files;
            // Each planted copy gets a distinct Author line, so the author field shows which of
            // the two files was read, if either. An empty name plants nothing.
            const auto plant = [&](const QByteArray& name, const char* author) {
                if (!name.isEmpty())
                    files.plant(
                        QFile::encodeName(f.folder.path()) + "/" + name,
                        golden().replace("Author                  : Not Entered",
                                         QByteArray("Author                  : ") + author));
            };
            plant(c.file, "Named");
            plant(c.decoy, "Decoy");
            // The raw argument bytes go through the parser exactly as the system would pass them.
            const CommandLine line = parseCommandLine(c.arguments);
            QVERIFY2(!line.exit, c.name);
            if (c.opens) {
                QVERIFY2(line.refusal.isEmpty(), qPrintable(line.refusal));
                QVERIFY2(f.window->openFile(line.file), c.name);
                QCOMPARE(f.window->form().text("txtGenAuthor"), "Named");
            } else {
                // A refusal leaves the file name empty and carries a message naming the offending
                // bytes or reason.
                QVERIFY2(line.file.isEmpty(), c.name);
                QVERIFY2(line.refusal.contains(c.said), qPrintable(line.refusal));
                const std::string pathBefore = f.window->form().text("txtCreOutputFile");
                // As the file dialog, a drop or the recent list hands the name over: decoded.
                const QString decoded = QFile::decodeName(c.arguments.back());
                bool opened = true;
                const CaughtMessage caught =
                    answerMessages([&] { opened = f.window->openFile(decoded); });
                QVERIFY2(!opened, c.name);
                QCOMPARE(caught.count, 1);
                QVERIFY2(caught.text.contains(QStringLiteral("was not opened")),
                         qPrintable(caught.text));
                // An empty author shows that neither the named file nor the decoy was read.
                QCOMPARE(f.window->form().text("txtGenAuthor"), "");
                QCOMPARE(f.window->form().text("txtCreOutputFile"), pathBefore);
            }
            QDir::setCurrent(previous);
        }
    }

    // The system goes up from where a link leads: the path is kept as given, never tidied by
    // its letters, so that Create File and the recent list reach the file that was opened and
    // not the decoy at the tidied path.
    void pathThroughALinkIsKeptAsGiven()
    {
        clearRecentFiles();
        WindowFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath(QStringLiteral("real/sub")));
        // "link" points at real/sub, so the system resolves link/.. to real and reaches real/m.txt
        // ("Named"). Tidying the text of the path would instead reach m.txt ("Decoy").
        QVERIFY(QFile::link(QStringLiteral("real/sub"), f.path(QStringLiteral("link"))));
        const auto authored = [](const char* author) {
            return golden().replace("Author                  : Not Entered",
                                    QByteArray("Author                  : ") + author);
        };
        writeFile(f.path(QStringLiteral("real/m.txt")), authored("Named"));
        writeFile(f.path(QStringLiteral("m.txt")), authored("Decoy"));
        const QString given = f.path(QStringLiteral("link/../m.txt"));

        QVERIFY(f.window->openFile(given));
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Named");
        QCOMPARE(f.window->form().text("txtCreOutputFile"), given.toStdString());
        QCOMPARE(RecentFiles::list().value(0), given);
        // After the change, Create File must rewrite real/m.txt and leave the decoy untouched. The
        // recent list keeps the path as given.
        f.window->form().setText("txtGenAuthor", "Changed");
        const CaughtMessage caught = answerMessages([&] { f.window->cmdCreateFile_Click(); });
        QCOMPARE(caught.count, 0);
        QCOMPARE(readFile(f.path(QStringLiteral("real/m.txt"))), authored("Changed"));
        QCOMPARE(readFile(f.path(QStringLiteral("m.txt"))), authored("Decoy"));
        QCOMPARE(RecentFiles::list().value(0), given);

        // From the command line, relative to the working folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.folder.path()));
        // The relative argument is opened while the working folder is the fixture folder. The
        // folder is restored before any check can return early.
        const CommandLine line = parseCommandLine({"quillwright", "link/../m.txt"});
        const bool opened = f.window->openFile(line.file);
        QDir::setCurrent(previous);
        QVERIFY(opened);
        // "Changed" proves the rewritten real/m.txt was read again, not the decoy.
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Changed");
        // The working folder as the system names it, links resolved.
        QCOMPARE(f.window->form().text("txtCreOutputFile"),
                 QDir(f.folder.path()).canonicalPath().toStdString() + "/link/../m.txt");
        clearRecentFiles();
    }

    void droppedNameThatIsNotTextIsRefused()
    {
        WindowFixture f;
        // The folder path is encoded to bytes, so the raw names can be appended to it.
        const QByteArray folder = QFile::encodeName(f.folder.path());
        RawNames files;
        // Both the byte name and its replacement-character lookalike exist. Reading either would
        // put text in the author field.
        for (const char* name : {"caf\xE9.txt", "caf\xEF\xBF\xBD.txt"})
            files.plant(folder + "/" + name, golden());
        // As a file manager sends it: the name's bytes percent-encoded.
        const QUrl url =
            QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(folder, "/") + "/caf%E9.txt");
        const CaughtMessage caught = answerMessages([&] {
            QVERIFY(dropUrl(f.widget("txtGenAuthor"), url));
            // The wait gives an open handled after the drop event time to run and show its message
            // while answerMessages is catching.
            QTest::qWait(100);
        });
        QCOMPARE(caught.count, 1);
        QVERIFY2(caught.text.contains(QStringLiteral("not text in this system's encoding")),
                 qPrintable(caught.text));
        QCOMPARE(f.window->form().text("txtGenAuthor"), "");
    }

    // The refusal of a path longer than the system takes fits the screen.
    void longPathIsRefusedInABoxThatFits()
    {
        WindowFixture f;
        // 3,000 copies of "/d" add 6,000 bytes, well past the 4,095 the system takes.
        const QString path = f.folder.path() + QStringLiteral("/d").repeated(3000);
        int width = 0;
        QString text;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The timer records the message box's width and text, then presses OK so openFile can
            // return.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->frameGeometry().width();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
        QVERIFY(!f.window->openFile(path));
        // The "..." shows the long path was shortened in the text, which is what keeps the box
        // within the screen width.
        QVERIFY2(text.contains(QStringLiteral("...")), qPrintable(text));
        QVERIFY2(width > 0 && width <= f.window->screen()->availableGeometry().width(),
                 qPrintable(QString::number(width)));
    }
#endif

    void helpAndVersionNeedNoDisplay()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without display variables, --help and --version must still answer from the command line
        // with no window system.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        const auto run = [&](const QStringList& arguments) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(QUILLWRIGHT_EXECUTABLE), arguments);
            // A program that hangs is cut off after 10 seconds instead of blocking the test run.
            program.waitForFinished(10000);
            return std::tuple(program.exitCode(), program.readAllStandardOutput(),
                              program.readAllStandardError());
        };
        // Written as text: on Windows a line ends as Windows text does, there as in a file.
#ifdef Q_OS_WIN
        const QByteArray lineEnd = "\r\n";
#else
        const QByteArray lineEnd = "\n";
#endif
        QCOMPARE(std::get<1>(run({"--version"})),
                 "quillwright " + QByteArray(build::kVersion.data(), build::kVersion.size()) +
                     lineEnd);
        const auto [code, help, helpError] = run({"--help"});
        QCOMPARE(code, 0);
        QVERIFY2(help.startsWith("Usage: quillwright [options] [FILE]"), help.constData());
        // Qt's own options still reach Qt: only the unknown one is refused.
        const auto [badCode, badOut, badError] = run({"-platform", "offscreen", "--bogus"});
        QCOMPARE(badCode, 2);
        QVERIFY2(badError.contains("quillwright: Unknown option 'bogus'."), badError.constData());
    }

    void droppedFileOpensWhereverItLands()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("dropped.txt"));
        writeFile(path, golden().replace("Author                  : Not Entered",
                                         "Author                  : Dropped"));
        auto* author = f.widget<QLineEdit>("txtGenAuthor");
        // A text box takes dropped text itself; a dropped file goes to the window.
        QVERIFY(dropFile(author, path));
        // QTRY_COMPARE polls, so it also passes when the open happens after the drop event
        // returns.
        QTRY_COMPARE(f.window->form().text("txtGenAuthor"), "Dropped");
        QCOMPARE(author->text(), QStringLiteral("Dropped"));

        // Setting the author counts as an unsaved change, so the second drop must ask before
        // opening.
        f.window->form().setText("txtGenAuthor", "Someone else");
        const Asked asked = answerQuestions(kOpenAnyway, [&] {
            // A QPlainTextEdit takes drag events on its viewport, so the drop is sent there.
            QVERIFY(dropFile(f.widget<QPlainTextEdit>("txtGenDescription")->viewport(), path));
            QTRY_COMPARE(f.window->form().text("txtGenAuthor"), "Dropped");
        });
        QCOMPARE(asked.count, 1);  // a drop over changes asks as Open does
    }

    void refusalSaysWhichLineAndChangesNothing()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("not-quite.txt"));
        writeFile(path, golden().replace("Homepage   ", "Home page  "));
        QTest::keyClicks(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
        const std::string before = f.window->form().text("txtCreOutputFile");

        bool opened = true;
        const CaughtMessage caught = answerMessages([&] { opened = f.window->openFile(path); });
        QVERIFY(!opened);
        QCOMPARE(caught.count, 1);
        QCOMPARE(caught.icon, QMessageBox::Warning);
        QCOMPARE(caught.title, QStringLiteral("Quillwright"));
        QVERIFY2(caught.text.contains(QDir::toNativeSeparators(path)), qPrintable(caught.text));
        QVERIFY2(caught.text.contains(QStringLiteral("Line 7: expected a line starting "
                                                     "\"Homepage                : \"")),
                 qPrintable(caught.text));
        // A refused file leaves both the typed author and the output path as they were.
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");
        QCOMPARE(f.window->form().text("txtCreOutputFile"), before);

        // An empty name gives the fixture folder itself. Its refusal says it is a folder, and the
        // caption still names no file.
        const CaughtMessage folder = answerMessages([&] { f.window->openFile(f.path({})); });
        QCOMPARE(folder.count, 1);
        QVERIFY2(folder.text.contains(QStringLiteral("is a folder")), qPrintable(folder.text));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));
    }

    void captionNamesTheOpenedFileAndThePreviewShowsNoOther()
    {
        WindowFixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));
        f.window->form().setText("txtCreOutputFile",
                                 f.path(QStringLiteral("written.txt")).toStdString());
        clickCreateFile(f);
        auto* preview = f.widget<QTextEdit>("rtfOutputFile");
        // Creating a file fills the preview. Opening another file must clear it rather than keep
        // showing the earlier output.
        QVERIFY(!preview->toPlainText().isEmpty());

        const QString path = f.path(QStringLiteral("mission-info.txt"));
        writeFile(path, golden().replace("Author                  : Not Entered",
                                         "Author                  : Opened"));
        QVERIFY(f.window->openFile(path));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("mission-info.txt \u2014 Quillwright"));
        QCOMPARE(preview->toPlainText(), QString());

        // Writing the opened, unchanged file reproduces it exactly and shows it in the preview.
        clickCreateFile(f);
        QCOMPARE(readFile(path), golden().replace("Author                  : Not Entered",
                                                  "Author                  : Opened"));
        QVERIFY(
            preview->toPlainText().contains(QStringLiteral("Author                  : Opened")));
    }

    void openingOverChangesInNoFileAsksAndEnterKeepsThem()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("other.txt"));
        writeFile(path, golden());
        const std::string pathBefore = f.window->form().text("txtCreOutputFile");
        // Typing counts as a change, and the form is in no file yet, so opening must ask first.
        QTest::keyClicks(f.widget("txtGenAuthor"), QStringLiteral("Ada"));

        bool opened = true;
        // The empty answer takes the default button, "&Keep Changes", as Enter would. Nothing
        // opens, and the form, output path and caption stay as they were.
        const Asked kept = answerQuestions({}, [&] { opened = f.window->openFile(path); });
        QCOMPARE(kept.count, 1);
        QCOMPARE(kept.title, QStringLiteral("Quillwright"));
        QVERIFY2(kept.texts.join(QString()).contains(QDir::toNativeSeparators(path)),
                 qPrintable(kept.texts.join(QString())));
        QCOMPARE(kept.defaultButton, QStringLiteral("&Keep Changes"));
        QVERIFY(!opened);
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");
        QCOMPARE(f.window->form().text("txtCreOutputFile"), pathBefore);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));

        const Asked replaced =
            answerQuestions(kOpenAnyway, [&] { opened = f.window->openFile(path); });
        QCOMPARE(replaced.count, 1);
        QVERIFY(opened);
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Not Entered");

        // What was opened, or written since, is in a file: nothing to ask.
        const Asked again =
            answerQuestions(kOpenAnyway, [&] { opened = f.window->openFile(path); });
        QCOMPARE(again.count, 0);
        QTest::keyClicks(f.widget("txtGenAuthor"), QStringLiteral("x"));
        f.window->form().setText("txtCreOutputFile",
                                 f.path(QStringLiteral("saved.txt")).toStdString());
        // Writing the typed change to saved.txt puts it in a file. The open after it must then ask
        // nothing.
        clickCreateFile(f);
        f.showPage(0);  // today's date is the wizard's, not a change of the author's
        const Asked afterWrite =
            answerQuestions(kOpenAnyway, [&] { opened = f.window->openFile(path); });
        QCOMPARE(afterWrite.count, 0);
        QVERIFY(opened);
    }
};

// QTEST_MAIN creates the application and runs every private slot of OpenTest in order. The moc
// include supplies the Q_OBJECT code for this class, which is declared in this file.
QTEST_MAIN(OpenTest)
#include "open_test.moc"
