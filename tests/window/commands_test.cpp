// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>

#include "gui_support.h"
#include "input_widgets.h"
#include "page_tables.h"
#include "quillwright/mission_open.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

// Replaces what a single-line box shows by typing, as a user who selects all first.
void retype(QWidget* box, const QString& text)
{
    // Focus first so the key events reach the box; select-all makes the typing replace what was
    // there. Empty text cannot be typed, so Delete removes the selection instead.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Types lines into a multi-line box, pressing Enter between them.
void typeLines(QWidget* box, const QStringList& lines)
{
    box->setFocus();
    // After select-all, the first line typed replaces the old text. Return goes only between
    // lines, so {"a","b"} gives "a", Return, "b" with no break at the end.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, lines[i]);
    }
}

// Chooses list item `index` of a drop-down with the arrow keys, starting from no choice.
void chooseWithKeys(QComboBox* box, int index)
{
    box->setFocus();
    // Steps one item per key until currentIndex equals index; from no choice (-1) to item 1 takes
    // two Downs. index must be a real item, because the loops only stop when they reach it.
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

// The ways text reaches a single-line box or a drop-down's edit part: through the box itself,
// or into the form from a draft or a file, which the box then shows.
enum class TextRoute {
    Typed,
    InputMethod,
    Pasted,
    Dropped,
    AccessibleValue,
    AccessibleReplace,
    // Sets the text through accessibility, types more after it, then undoes, so the undo stack
    // must return exactly to the text that was set.
    Undone,
    // Draft and OpenedFile reach the box through the form rather than through the widget, so
    // putText refuses them and the test handles them itself.
    Draft,
    OpenedFile
};

// Puts `text` into `edit` by `route`, as a user, an input method (dictation, an on-screen
// keyboard), a paste, a screen reader or dictation tool (through the accessibility interface
// the desktop's bus calls into) or an undo would.
void putText(QLineEdit* edit, const QString& text, TextRoute route)
{
    // Fetched before the switch for the accessibility routes and the Undone route.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    switch (route) {
    case TextRoute::Typed: retype(edit, text); break;
    case TextRoute::InputMethod: {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // A commit string inserts text as a finished input-method composition would; after
        // select-all it replaces the whole text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    case TextRoute::Pasted:
        // The paste goes through the system clipboard, so the clipboard keeps this text after the
        // helper returns.
        QGuiApplication::clipboard()->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case TextRoute::Dropped: {
        // Dragged from another program into the emptied box.
        edit->clear();
        QMimeData data;
        data.setText(text);
        // Enter and drop go to the box's centre, in the order a real drag delivers them. The enter
        // event takes a whole point and the drop event a float point.
        const QPointF at(edit->rect().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        // A failure here returns only from putText; the test checks QTest::currentTestFailed
        // afterwards and stops there.
        QVERIFY2(drop.isAccepted(), qPrintable(edit->text()));
        break;
    }
    case TextRoute::AccessibleValue: accessible->setText(QAccessible::Value, text); break;
    case TextRoute::AccessibleReplace:
        // Replacing characters 0 through characterCount replaces the whole text, the way an
        // editing tool that rewrites the field would.
        accessible->editableTextInterface()->replaceText(
            0, accessible->textInterface()->characterCount(), text);
        break;
    case TextRoute::Undone:
        // Set from outside, then typed over and undone: the box goes back to `text`.
        accessible->setText(QAccessible::Value, text);
        edit->setFocus();
        // End puts the cursor after the set text, so the typed words can be undone as one step.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral(" and more"));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        break;
    case TextRoute::Draft:
    // QFAIL marks the test failed and leaves putText; the caller's failure check then ends the
    // test.
    case TextRoute::OpenedFile: QFAIL("not a route into the box itself"); break;
    }
}

// A draft as the program keeps one, holding `text` for the control `name` alone.
QByteArray draftHolding(const QString& name, const QString& text)
{
    // A draft names every control; the one under test holds `text` as it stands.
    QJsonArray controls;
    // A default-built form supplies each control's startup state, so every other control in the
    // draft holds its defaults.
    const MissionForm fresh;
    for (const ControlState& state : fresh.controls()) {
        const QString stateName = QString::fromStdString(state.name);
        // The control under test is marked enabled in the draft whatever its start state; the list
        // index is copied unchanged.
        controls.append(QJsonObject{
            {QStringLiteral("name"), stateName},
            {QStringLiteral("text"), stateName == name ? text : QString::fromStdString(state.text)},
            {QStringLiteral("enabled"), stateName == name || state.enabled},
            {QStringLiteral("listIndex"), state.listIndex}});
    }
    // Wraps the controls in a top-level object that also carries the draft marker 1.
    return QJsonDocument(
               QJsonObject{{QStringLiteral("draft"), 1}, {QStringLiteral("controls"), controls}})
        .toJson();
}

// `file` with the value after `label` replaced by `value`, in the file's code page: the line
// breaks in it go in as they are, as an editor or an older program may have left them.
QByteArray withValue(QByteArray file, std::string_view label, const QString& value)
{
    const QByteArray start = QByteArray(label.data(), qsizetype(label.size()));
    // The value starts right after the first occurrence of the label and runs up to the next CR
    // LF. For example, with label "L: " in "L: old\r\n", "old" is replaced.
    const qsizetype at = file.indexOf(start);
    const qsizetype valueAt = at + start.size();
    const qsizetype end = file.indexOf("\r\n", valueAt);
    // A missing label or line end gives an empty array, which callers treat as failure; valueAt is
    // computed before this check, but it is only used after it.
    if (at < 0 || end < 0)
        return {};
    // toLatin1 turns characters outside Latin-1 into '?', and a lone CR or LF in value is written
    // as is.
    return file.replace(valueAt, end - valueAt, value.toLatin1());
}

// The text the file holds for a single-line control, or a null string when it is not found.
QString writtenValue(const QList<QByteArray>& lines, Field field)
{
    // The date is not found by label: it is read from the file's second line with that line's
    // first byte dropped, and it is null when the file has fewer than two lines.
    if (field == Field("txtGenDate"))
        return lines.size() > 1 ? QString::fromLatin1(lines[1].mid(1)) : QString();
    int skip = 0;
    // Counts the earlier fields in table order that share this field's label, so the nth field
    // with a repeated label matches the nth line beginning with it. For example, when this field
    // is the second with its label, skip is 1 and the first matching line is passed over. An empty
    // label keeps skip at 0.
    for (std::size_t i = 0; i < field.index(); ++i)
        skip += !field.label().empty() && Field::at(i).label() == field.label();
    const QByteArray label = QByteArray(field.label().data(), qsizetype(field.label().size()));
    for (const QByteArray& line : lines) {
        // The post-decrement compares before it decrements. Lines still end in their CR, since the
        // caller splits on LF only.
        if (line.startsWith(label) && skip-- == 0)
            return QString::fromLatin1(line.mid(label.size()));
    }
    return {};
}

// The reference file holds a fixed date; this replaces it with the date the program writes today,
// so the comparison holds on any day. replace edits golden in place.
QByteArray goldenForToday()
{
    QByteArray golden = readFile(QStringLiteral(QUILLWRIGHT_TEST_DATA "/startup_jun_12_1999.txt"));
    return golden.replace("Jun 12, 1999", Form1::todayText().toLatin1());
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

    OwnSettings m_settings;

private:
    static void clickCreate(const WindowFixture& f)
    {
        // A real mouse click, so the button's signal path runs, unlike the direct
        // cmdCreateFile_Click calls in some tests.
        QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton);
    }

    static void setOutputPath(WindowFixture& f, const QString& path)
    {
        // Shows page 4 first so the output box is on screen when it is focused and typed into.
        f.showPage(4);
        retype(f.widget("txtCreOutputFile"), path);
    }

private slots:
    void initTestCase() { initApplicationLook(); }

    void createFileWritesWhatTheUserTyped()
    {
        WindowFixture f;
        const QString out = f.path(QStringLiteral("Mission-Info.txt"));
        retype(f.widget("txtGenAuthor"), QStringLiteral("Ada Rook"));
        retype(f.widget("txtGenContact"), QStringLiteral("ada@example.com"));
        retype(f.widget("txtGenReleaseDate"), QStringLiteral("Jan 5, 2027"));
        typeLines(f.widget("txtGenDescription"),
                  {QStringLiteral("Storm the cliff keep at dawn: three ways in, one way out,"),
                   QStringLiteral(" and a bell that wakes the garrison.")});
        // Typed into the drop-down's edit part rather than chosen, so no list item is selected.
        retype(f.widget<QComboBox>("cboGenBriefing")->lineEdit(), QStringLiteral("Yes"));

        f.showPage(1);
        retype(f.widget("txtPlaLevelName"), QStringLiteral("The Bell at Dawn"));
        retype(f.widget("txtPlaFileName"), QStringLiteral("bell.mis"));
        // Item 1 of the difficulty list enables txtPlaDiffInfo, as
        // difficultyHintIsWrittenEnabledOrNot checks; likewise item 1 of the briefing list enables
        // the size and length boxes.
        chooseWithKeys(f.widget<QComboBox>("cboPlaDifficulty"), 1);
        retype(f.widget("txtPlaDiffInfo"), QStringLiteral("Squire, Knight"));
        retype(f.widget<QComboBox>("cboPlaMap")->lineEdit(), QStringLiteral("Parchment"));
        chooseWithKeys(f.widget<QComboBox>("cboPlaBriefing"), 1);
        retype(f.widget("txtPlaFileSize"), QStringLiteral("12 KB"));
        // Length left empty, so the writer's placeholder goes in for it.
        retype(f.widget("txtPlaLength"), QString());

        f.showPage(2);
        retype(f.widget("txtLoaBase"), QStringLiteral("Old Keep"));
        typeLines(f.widget("txtLoaInstructions"), {QStringLiteral("Unzip into missions.")});

        f.showPage(3);
        retype(f.widget("txtCopPart1"), QStringLiteral("This level is by Ada Rook 2026"));
        typeLines(f.widget("txtCopPart2"), {QStringLiteral("Share it freely.")});

        setOutputPath(f, out);
        clickCreate(f);

        // The expected file for this input, with its fixed date replaced by today's.
        const QByteArray expected =
            readFile(QStringLiteral(QUILLWRIGHT_TEST_DATA "/typed_bell_at_dawn.txt"))
                .replace("Jun 12, 1999", Form1::todayText().toLatin1());
        QCOMPARE(readFile(out), expected);

        // The placeholders show in the fields at once, and the preview shows the file.
        QCOMPARE(f.widget<QLineEdit>("txtGenHomepage")->text(), QStringLiteral("Not Entered"));
        // Placeholders are written back into the boxes, not only into the file.
        QCOMPARE(f.widget<QLineEdit>("txtLoaBuildTime")->text(), QStringLiteral("Not Entered"));
        auto* preview = f.widget<QTextEdit>("rtfOutputFile");
        // The preview's plain text uses LF only, so the expected file's CR LF pairs are turned
        // into LF before comparing.
        QCOMPARE(preview->toPlainText(), QString::fromLatin1(expected).replace(
                                             QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void startUpStateGivesTheReferenceFileTwice()
    {
        WindowFixture f;
        const QString out = f.path(QStringLiteral("Mission-Info.txt"));
        setOutputPath(f, out);
        // Two writes in a row must give the same bytes, even though the first one fills
        // placeholders such as "n/a" into the boxes.
        clickCreate(f);
        QCOMPARE(readFile(out), goldenForToday());
        clickCreate(f);
        QCOMPARE(readFile(out), goldenForToday());
        QCOMPARE(f.widget<QLineEdit>("txtPlaLength")->text(), QStringLiteral("n/a"));
        QCOMPARE(f.widget<QLineEdit>("txtPlaFileSize")->text(), QStringLiteral("n/a"));
        QVERIFY(f.widget<QTextEdit>("rtfOutputFile")
                    ->toPlainText()
                    .contains(QStringLiteral("This level is \u00A9 by (your name & date) ")));
    }

    // The output path the window starts with is in the user's own folder, which the system
    // names (Documents on Windows, the home folder elsewhere); a name typed without a folder
    // goes there, then beside the file last opened or written, never into the working folder.
    void outputNameWithoutFolderGoesWhereTheAuthorLooks()
    {
        // Separate working, home and missions folders, so the test can tell which one the file
        // lands in.
        const QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("working"));
        QDir(folder.path()).mkpath(QStringLiteral("home"));
        QDir(folder.path()).mkpath(QStringLiteral("missions"));
#ifdef Q_OS_WIN
        // On Windows the real Documents folder is used and the file is removed again afterwards;
        // elsewhere HOME is pointed at the temporary home and restored at the end.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
        const QByteArray savedHome = qgetenv("HOME");
        const QString home = folder.filePath(QStringLiteral("home"));
        qputenv("HOME", QFile::encodeName(home));
#endif
        // Read first: under wine the test data's Unix path means another drive once the
        // working folder is on C:.
        const QByteArray golden = goldenForToday();
        const QString savedWorking = QDir::currentPath();
        const QString working = folder.filePath(QStringLiteral("working"));
        // The working folder is changed so that a write into it would show up in the check at the
        // end.
        QDir::setCurrent(working);
        // Unique, as on Windows the file lands in the user's real Documents folder.
        const QString name =
            QStringLiteral("quillwright-test-%1.txt").arg(QCoreApplication::applicationPid());
        {
            WindowFixture f;
            // The window starts with home plus "/Mission-Info.txt", in native separators.
            QCOMPARE(QString::fromStdString(f.window->form().text("txtCreOutputFile")),
                     QDir::toNativeSeparators(home + QStringLiteral("/Mission-Info.txt")));
            setOutputPath(f, name);
            clickCreate(f);
            const QString inHome = QDir(home).filePath(name);
            QCOMPARE(readFile(inHome), golden);
            QFile::remove(inHome);

            const QString opened = folder.filePath(QStringLiteral("missions/Mission-Info.txt"));
            // Once a file in missions is opened, a bare name is written beside it.
            writeFile(opened, golden);
            QVERIFY(f.window->openFile(opened));
            setOutputPath(f, name);
            clickCreate(f);
            QCOMPARE(readFile(folder.filePath(QStringLiteral("missions/") + name)), golden);
            // Nothing may have been written into the working folder.
            QCOMPARE(QDir(working).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList());
        }
        QDir::setCurrent(savedWorking);
#ifndef Q_OS_WIN
        qputenv("HOME", savedHome);
#endif
    }

    void emptyPathAsksForOneAndWritesNothing()
    {
        WindowFixture f;
        const QString earlier = f.path(QStringLiteral("Mission-Info.txt"));
        writeFile(earlier, "earlier\r\n");
        setOutputPath(f, QString());
        QCOMPARE(f.window->form().text("txtCreOutputFile"), "");
        // answerMessages answers the box that the click raises and reports what it showed.
        const CaughtMessage message = answerMessages([&] { clickCreate(f); });
        QCOMPARE(message.count, 1);
        QCOMPARE(message.title, QStringLiteral("Quillwright"));
        QCOMPARE(message.text,
                 QStringLiteral("You must pick a path and name for your file first!"));
        // A plain box: no icon and exactly one button.
        QCOMPARE(message.icon, QMessageBox::NoIcon);
        QCOMPARE(message.buttons, 1);
        QCOMPARE(readFile(earlier), QByteArray("earlier\r\n"));
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{"Mission-Info.txt"});
        QVERIFY(f.widget<QTextEdit>("rtfOutputFile")->toPlainText().isEmpty());
    }

    void briefingChosenYesThenNoWritesNotApplicable()
    {
        WindowFixture f;
        f.showPage(1);
        auto* briefing = f.widget<QComboBox>("cboPlaBriefing");
        chooseWithKeys(briefing, 1);
        QVERIFY(f.widget("txtPlaFileSize")->isEnabled());
        QVERIFY(f.widget("txtPlaLength")->isEnabled());
        // Going back to item 0 disables both boxes and puts "(size)" back into the size box.
        chooseWithKeys(briefing, 0);
        QVERIFY(!f.widget("txtPlaFileSize")->isEnabled());
        QVERIFY(!f.widget("txtPlaLength")->isEnabled());
        QCOMPARE(f.widget<QLineEdit>("txtPlaFileSize")->text(), QStringLiteral("(size)"));

        const QString out = f.path(QStringLiteral("out.txt"));
        setOutputPath(f, out);
        clickCreate(f);
        const QByteArray file = readFile(out);
        // The file says "n/a" for both, not the "(size)" the box shows, and the writer then puts
        // "n/a" into the box.
        QVERIFY(file.contains("Briefing                : No\r\n     Length             : n/a\r\n"
                              "     Size               : n/a\r\n"));
        QCOMPARE(f.widget<QLineEdit>("txtPlaLength")->text(), QStringLiteral("n/a"));
    }

    void typingYesIntoTheBriefingBoxChoosesNothing_data()
    {
        QTest::addColumn<bool>("enter");
        // Each way out on its own: an Enter first would end the edit before the Tab came.
        QTest::newRow("Enter") << true;
        // Tab moves focus out of the edit part without an Enter first.
        QTest::newRow("Tab alone") << false;
    }

    void typingYesIntoTheBriefingBoxChoosesNothing()
    {
        QFETCH(bool, enter);
        WindowFixture f;
        f.showPage(1);
        auto* briefing = f.widget<QComboBox>("cboPlaBriefing");
        retype(briefing->lineEdit(), QStringLiteral("Yes"));
        QTest::keyClick(briefing->lineEdit(), enter ? Qt::Key_Return : Qt::Key_Tab);
        // Typing "Yes" selects no list item (-1), so the boxes that depend on the briefing stay
        // disabled and the file says "n/a" for both.
        QCOMPARE(f.window->form().listIndex("cboPlaBriefing"), -1);
        QVERIFY(!f.widget("txtPlaFileSize")->isEnabled());
        QVERIFY(!f.widget("txtPlaLength")->isEnabled());

        const QString out = f.path(QStringLiteral("out.txt"));
        setOutputPath(f, out);
        clickCreate(f);
        QVERIFY(readFile(out).contains("Briefing                : Yes\r\n"
                                       "     Length             : n/a\r\n"
                                       "     Size               : n/a\r\n"));
    }

    // Whatever a box shows when Create File runs is what the file holds, however the text got
    // there, and the file opens again; a drop-down's edit part changes no choice and runs no
    // handler.
    void whatABoxShowsIsWhatIsWritten_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The routes every single-line field is tried with.
        const std::pair<TextRoute, const char*> routes[] = {
            {TextRoute::Typed, "typed"},
            {TextRoute::Pasted, "pasted"},
            {TextRoute::AccessibleValue, "set as accessible value"},
            {TextRoute::AccessibleReplace, "replaced through accessible editable text"},
            {TextRoute::Undone, "undone back to"},
        };
        for (const FieldInfo& info : kFieldTable) {
            // Multi-line boxes, the output path and txtCopPart1 are left out of these rows.
            if (info.kind == FieldKind::MultiLine || info.name == "txtCreOutputFile" ||
                info.name == "txtCopPart1")
                continue;
            // Drop-downs get "Yes", a word their lists hold, so the list-index check at the end
            // shows that typing it chose nothing; the other boxes each get text naming their own
            // control.
            const QString text = info.kind == FieldKind::DropDown
                                     ? QStringLiteral("Yes")
                                     : QStringLiteral("Ada Rook's %1").arg(toQString(info.name));
            for (const auto& [route, how] : routes) {
                // A row is named after the control and the route, such as "txtGenAuthor typed".
                QTest::addRow("%s %s", info.name.data(), how)
                    << toQString(info.name) << int(route) << text << text;
            }
        }
        // Emptied: the writer's placeholder goes into the file and back into the box.
        for (const auto& [route, how] : routes) {
            if (route != TextRoute::Undone)
                QTest::addRow("txtGenAuthor emptied, %s", how)
                    << QStringLiteral("txtGenAuthor") << int(route) << QString()
                    << QStringLiteral("Not Entered");
        }
        // Line breaks and tabs, by every road that can carry them: a copied line brings its
        // line break along. Keys cannot: Enter and Tab do other things in a one-line box.
        const std::pair<TextRoute, const char*> breakRoutes[] = {
            {TextRoute::InputMethod, "typed through an input method"},
            {TextRoute::Pasted, "pasted"},
            {TextRoute::Dropped, "dropped"},
            {TextRoute::AccessibleValue, "set as accessible value"},
            {TextRoute::AccessibleReplace, "replaced through accessible editable text"},
            {TextRoute::Draft, "from a draft"},
            {TextRoute::OpenedFile, "from an opened file"},
        };
        // Each line break becomes a single space and breaks at either end are dropped, so
        // "\nPasted One\nPasted Two\n" shows as "Pasted One Pasted Two". Tabs are kept as they
        // are.
        const std::tuple<const char*, QString, QString> texts[] = {
            {"CR LF", QStringLiteral("Pasted One\r\nPasted Two\r\n"),
             QStringLiteral("Pasted One Pasted Two")},
            {"LF", QStringLiteral("\nPasted One\nPasted Two\n"),
             QStringLiteral("Pasted One Pasted Two")},
            {"CR", QStringLiteral("Pasted One\rPasted Two"),
             QStringLiteral("Pasted One Pasted Two")},
            {"tab", QStringLiteral("Pasted\tOne\t"), QStringLiteral("Pasted\tOne\t")},
        };
        // Two plain boxes and one drop-down's edit part.
        for (const char* name : {"txtGenContact", "txtPlaLevelName", "cboPlaMap"}) {
            for (const auto& [what, text, shown] : texts) {
                for (const auto& [route, how] : breakRoutes) {
                    // In a file a CR LF ends the line: only a lone CR or LF can hide in a value.
                    if (route == TextRoute::OpenedFile && QLatin1String(what) == "CR LF")
                        continue;
                    QTest::addRow("%s with %s, %s", name, what, how)
                        << QString::fromLatin1(name) << int(route) << text << shown;
                }
            }
        }
        // Longer than a box takes by its own edits: what comes from outside is shown whole.
        const QString longer(OneLineValidator::kMaxOneLineLength + 100, QLatin1Char('w'));
        for (const auto& [route, how] : {std::pair{TextRoute::Draft, "from a draft"},
                                         std::pair{TextRoute::OpenedFile, "from an opened file"}}) {
            QTest::addRow("txtGenContact longer than a box takes, %s", how)
                << QStringLiteral("txtGenContact") << int(route) << longer << longer;
        }
    }

    void whatABoxShowsIsWhatIsWritten()
    {
        QFETCH(QString, control);
        QFETCH(int, route);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        WindowFixture f;
        // The field is looked up by the row's control name.
        const Field field(std::string_view(control.toStdString()));
        MissionForm& form = f.window->form();
        // Enabled first, so a control that starts disabled can still take the text.
        form.setEnabled(field, true);
        QWidget* widget = f.widget(field.name());
        auto* combo = qobject_cast<QComboBox*>(widget);
        // For a drop-down the text goes into its edit part; otherwise the widget is the edit
        // itself.
        auto* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
        // Shows the page whose frame holds the widget, found through the page table in page order.
        for (int page = 0; page < f.tabs()->count(); ++page) {
            if (f.window
                    ->control(toQString(pageTables()[std::size_t(page)].frameName).toStdString())
                    ->isAncestorOf(widget))
                f.showPage(page);
        }
        const QString out = f.path(QStringLiteral("out.txt"));
        if (TextRoute(route) == TextRoute::Draft) {
            const QString drafts = f.path(QStringLiteral("drafts"));
            QVERIFY(QDir().mkpath(drafts));
            // The keeper reads this file from the drafts folder; leftBehind lists what it can
            // restore and puts anything it set aside into setAside. Exactly one draft must come
            // back, and it is restored.
            writeFile(drafts + QStringLiteral("/draft-1-1.json"), draftHolding(control, text));
            f.window->keepDrafts(drafts);
            QStringList setAside;
            std::vector<LeftDraft> left = f.window->draftKeeper()->leftBehind(setAside);
            QVERIFY2(setAside.isEmpty(), qPrintable(setAside.join(QLatin1Char(' '))));
            QCOMPARE(left.size(), std::size_t(1));
            f.window->draftKeeper()->restore(std::move(left.front()));
        } else if (TextRoute(route) == TextRoute::OpenedFile) {
            form.setText("txtCreOutputFile", out.toStdString());
            // Writes a clean file first, then changes only this field's value bytes in it and
            // opens the edited file; a refusal's text becomes the failure message.
            f.window->cmdCreateFile_Click();
            const QByteArray edited = withValue(readFile(out), field.label(), text);
            QVERIFY(!edited.isEmpty());
            writeFile(out, edited);
            bool opened = false;
            const CaughtMessage refusal = answerMessages([&] { opened = f.window->openFile(out); });
            QVERIFY2(opened, qPrintable(refusal.text));
        } else {
            putText(edit, text, TextRoute(route));
        }
        // A failed check inside putText only leaves putText, so the test ends here instead of
        // writing.
        if (QTest::currentTestFailed())
            return;
        // With empty text the box is empty before writing; otherwise it shows the text with line
        // breaks already turned to spaces.
        QCOMPARE(edit->text(), text.isEmpty() ? text : shown);

        form.setText("txtCreOutputFile", out.toStdString());
        // answerQuestions answers a question with "&Replace", since out.txt may already exist from
        // the OpenedFile route.
        answerQuestions(QStringLiteral("&Replace"), [&] { f.window->cmdCreateFile_Click(); });
        const QByteArray bytes = readFile(out);
        const QList<QByteArray> lines = bytes.split('\n');
        // Splitting on LF leaves each line's CR at its end, which chopped(1) drops.
        const QString written = writtenValue(lines, field).chopped(1);  // less the CR
        QCOMPARE(written, edit->text());
        QCOMPARE(written, shown);
        // Every LF and every CR belongs to a CR LF pair, so no lone break from a value got into
        // the file.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        // A file naming another game is not a mission file of this game, and is refused.
        if (field != Field("txtPlaGame")) {
            const ReadOutcome reopened = loadMissionFile(out.toStdString());
            QVERIFY2(reopened.ok(), reopened.ok() ? "" : describe(*reopened.error).c_str());
            // The reopened file gives back what was shown, so the value survives a round trip.
            QCOMPARE(QString::fromStdString(reopened.value(field)), shown);
        }
        if (combo)
            QCOMPARE(form.listIndex(field), std::int16_t(-1));
        for (const char* dependent : {"txtPlaDiffInfo", "txtPlaFileSize", "txtPlaLength"}) {
            if (field.name() != dependent)
                QVERIFY2(!f.widget(dependent)->isEnabled(), dependent);
        }
    }

    // The caption names the file the form was last opened from or written to; a write that
    // fails names none.
    void captionNamesTheFileLastOpenedOrWritten()
    {
        WindowFixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));
        const QString old = f.path(QStringLiteral("old.txt"));
        setOutputPath(f, old);
        clickCreate(f);
        // Caption is the file name, an em dash, then the program name.
        QCOMPARE(f.window->windowTitle(), QStringLiteral("old.txt \u2014 Quillwright"));
        QVERIFY(f.window->openFile(old));
        setOutputPath(f, f.path(QStringLiteral("new-name.txt")));
        clickCreate(f);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("new-name.txt \u2014 Quillwright"));
        setOutputPath(f, f.path(QStringLiteral("no-such-folder/other.txt")));
        const CaughtMessage failed = answerMessages([&] { clickCreate(f); });
        QCOMPARE(failed.count, 1);
        // A failed write leaves the caption naming the file last written.
        QCOMPARE(f.window->windowTitle(), QStringLiteral("new-name.txt \u2014 Quillwright"));
    }

    void difficultyHintIsWrittenEnabledOrNot()
    {
        WindowFixture f;
        const QString out = f.path(QStringLiteral("out.txt"));
        const QByteArray hint =
            "Difficulty Level Info   : (Names of Difficulty Levels, if applicable)\r\n";
        // Item 1 enables the hint box and item 0 disables it; the hint is written both times.
        for (int choice : {1, 0}) {
            f.showPage(1);
            chooseWithKeys(f.widget<QComboBox>("cboPlaDifficulty"), choice);
            QCOMPARE(f.widget("txtPlaDiffInfo")->isEnabled(), choice == 1);
            setOutputPath(f, out);
            clickCreate(f);
            QVERIFY2(readFile(out).contains(hint), choice ? "enabled" : "disabled");
        }
    }

    void failedWriteIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << QStringLiteral("no-such-folder/out.txt")
                                        << QStringLiteral("No such file or directory");
        // An empty target means the fixture's own folder is used as the path.
        QTest::newRow("folder as the path") << QString() << QStringLiteral("Is a directory");
    }

    void failedWriteIsReportedAndChangesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        WindowFixture f;
        const QString earlier = f.path(QStringLiteral("Mission-Info.txt"));
        setOutputPath(f, earlier);
        clickCreate(f);
        const QString previewBefore = f.widget<QTextEdit>("rtfOutputFile")->toPlainText();
        const QByteArray earlierBytes = readFile(earlier);

        const QString path = target.isEmpty() ? f.folder.path() : f.path(target);
        setOutputPath(f, path);
        const CaughtMessage message = answerMessages([&] { clickCreate(f); });
        QCOMPARE(message.count, 1);
        QCOMPARE(message.title, QStringLiteral("Quillwright"));
        // The message must name the path and the system's reason.
        QVERIFY2(message.text.contains(path) && message.text.contains(reason),
                 qPrintable(message.text));
        QCOMPARE(readFile(earlier), earlierBytes);
        // The file written earlier and the preview are both unchanged.
        QCOMPARE(f.widget<QTextEdit>("rtfOutputFile")->toPlainText(), previewBefore);
    }

    void charactersTheFileCannotHoldAreNamedAfterWriting()
    {
        WindowFixture f;
        // A Latin-1 letter followed by a character that Latin-1 lacks.
        typeText(f.widget("txtGenAuthor"), QStringLiteral("Zo\u00EB \u6797"));
        const QString out = f.path(QStringLiteral("out.txt"));
        setOutputPath(f, out);
        const CaughtMessage message = answerMessages([&] { clickCreate(f); });
        QCOMPARE(message.count, 1);
        QVERIFY2(message.text.contains(QStringLiteral("Author")), qPrintable(message.text));
        // The Latin-1 letter is written as its single byte and the other character as '?', and the
        // message names the field.
        QVERIFY(readFile(out).contains("Author                  : Zo\xEB ?\r\n"));
    }

    void exitButtonLeavesTheScratchFileAndClosesEverything()
    {
        WindowFixture f;
        setOutputPath(f, f.path(QStringLiteral("out.txt")));
        clickCreate(f);
        // The scratch file exists once a file has been created.
        const std::filesystem::path scratch = f.window->scratchFile().path();
        QVERIFY(std::filesystem::exists(scratch));
        f.window->mnuAbout_Click();
        QPointer<QWidget> about = f.window->aboutBox();
        QTest::mouseClick(f.widget("cmdExit"), Qt::LeftButton);
        QVERIFY(!f.window->isVisible());
        // QTRY_VERIFY runs events while it retries, so a box that is deleted later rather than at
        // once still counts.
        QTRY_VERIFY(about.isNull());
        // Unlike File > Exit, the Exit button leaves the scratch file in place.
        QVERIFY(std::filesystem::exists(scratch));
    }

    void fileExitDeletesTheScratchFileFirst()
    {
        // Tried both with and without a file created first; the scratch file exists only in the
        // first case.
        for (bool created : {true, false}) {
            WindowFixture f;
            if (created) {
                setOutputPath(f, f.path(QStringLiteral("out.txt")));
                clickCreate(f);
            }
            const std::filesystem::path scratch = f.window->scratchFile().path();
            QCOMPARE(std::filesystem::exists(scratch), created);
            f.window->mnuAbout_Click();
            QPointer<QWidget> about = f.window->aboutBox();
            f.window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            // The scratch file is gone once File > Exit has run, whether or not one existed.
            QVERIFY(!std::filesystem::exists(scratch));
            QVERIFY(!f.window->isVisible());
            QTRY_VERIFY(about.isNull());
        }
    }

    void aboutBoxOpensOnceAndClosesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK button") << QStringLiteral("ok");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("close box") << QStringLiteral("close");
    }

    void aboutBoxOpensOnceAndClosesEveryWay()
    {
        QFETCH(QString, how);
        WindowFixture f;
        QAction* about = f.window->findChild<QAction*>(QStringLiteral("mnuAbout"));
        about->trigger();
        // Held by QPointer, which turns null once the box is deleted.
        QPointer<frmAbout> box = f.window->aboutBox();
        QVERIFY(box && box->isVisible());
        // A top-level, non-modal window.
        QCOMPARE(box->parentWidget(), nullptr);
        QVERIFY(!box->isModal());
        about->trigger();
        // A second trigger brings back the same box rather than opening another.
        QCOMPARE(f.window->aboutBox(), box.data());
        QCOMPARE(box->focusWidget(), box->findChild<QWidget*>(QStringLiteral("cmdOK")));

        // The main window goes on taking input meanwhile.
        typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
        // The main window takes typing while the box is open.
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");

        if (how == QLatin1String("ok"))
            QTest::mouseClick(box->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (how == QLatin1String("esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        // Each way of closing must delete the box.
        QTRY_VERIFY(box.isNull());
        QVERIFY(f.window->isVisible());

        about->trigger();
        // After closing, the menu item opens a box that is visible again.
        QVERIFY(f.window->aboutBox() && f.window->aboutBox()->isVisible());
    }
};

// Builds the application and runs each private slot in turn, each data-driven one once per row.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
