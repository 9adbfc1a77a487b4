// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>
#include <QToolTip>

#include "gui_support.h"
#include "input_widgets.h"
#include "page_tables.h"
#include "quillwright/start_texts.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

// Kept in tab order, so kFrames[i] is the frame that page i shows. The last name's spelling must
// match the widget's object name, because the page-turning test compares a parent's objectName
// with "FraCreate".
const char* const kFrames[] = {"fraGeneral", "fraPlaying", "fraLoading", "fraCopyright",
                               "FraCreate"};

// Collects the names of every frame now visible, in kFrames order. The tests compare the result
// with a one-name list, which checks that exactly one frame shows and that it is the right one.
QStringList visibleFrames(const WindowFixture& f)
{
    QStringList visible;
    for (const char* name : kFrames) {
        if (f.window->control(name)->isVisible())
            visible << QString::fromLatin1(name);
    }
    return visible;
}

// The control that has the focus, naming a drop-down rather than its edit part.
QString focusName()
{
    // With no focus widget the name is empty, so a comparison fails instead of dereferencing null.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return {};
    // The line edit inside an editable drop-down and the tab bar inside the tab widget are
    // children without the control's name, so the parent stands for them; "TabStrip1" is reported
    // this way.
    if (qobject_cast<QComboBox*>(focus->parentWidget()) ||
        qobject_cast<QTabWidget*>(focus->parentWidget()))
        return focus->parentWidget()->objectName();
    // Any other unnamed focus widget is reported by its parent's name. A named one is reported as
    // itself.
    if (focus->objectName().isEmpty() && focus->parentWidget())
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    OwnSettings m_settings;

private slots:
    // Runs once before all the slots, so every window in this test is built with the same
    // application look.
    void initTestCase() { initApplicationLook(); }

    void startsOnTheGeneralPageWithTodayAndTheDefaults()
    {
        WindowFixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));
        // The client area is checked to the pixel, so any change to margins or control placement
        // fails here.
        QCOMPARE(f.window->centralWidget()->size(), QSize(654, 545));
        QCOMPARE(visibleFrames(f), QStringList{"fraGeneral"});
        const QString today = Form1::todayText();
        QCOMPARE(f.widget<QLineEdit>("txtGenDate")->text(), today);
        QCOMPARE(f.widget<QLineEdit>("txtGenReleaseDate")->text(), today);
        QCOMPARE(focusName(), QStringLiteral("txtGenDate"));

        // Every drop-down starts with no item chosen (index -1) yet shows the text "No", holds two
        // items, and the form reports the same index -1.
        for (std::string_view name : kDropDownFillOrder) {
            auto* combo = f.widget<QComboBox>(name);
            QCOMPARE(combo->currentText(), QStringLiteral("No"));
            QCOMPARE(combo->currentIndex(), -1);
            QCOMPARE(combo->count(), 2);
            QCOMPARE(f.window->form().listIndex(name), -1);
        }
        // These boxes start disabled and still hold their placeholder texts.
        // enabledBoxesJoinTheFocusOrder relies on them being absent from the Tab order until they
        // are enabled.
        const std::pair<const char*, QString> disabled[] = {
            {"txtPlaGame", "Gloamreach: The Sablemark"},
            {"txtPlaDiffInfo", "(Names of Difficulty Levels, if applicable)"},
            {"txtPlaFileSize", "(size)"},
            {"txtPlaLength", "(length)"},
        };
        for (const auto& [name, text] : disabled) {
            QVERIFY2(!f.widget(name)->isEnabled(), name);
            QCOMPARE(f.widget<QLineEdit>(name)->text(), text);
        }
        auto* part3 = f.widget<QPlainTextEdit>("txtCopPart3");
        QVERIFY(!part3->isEnabled());
        QCOMPARE(part3->toPlainText(),
                 QStringLiteral("This level was not made and is not supported by Corvalin "
                                "Studios or Pemberine \nInteractive.\n"));
        QCOMPARE(f.widget<QPlainTextEdit>("txtLoaInstructions")->toPlainText(),
                 toQString(kInstructionsDefault));
        QCOMPARE(f.widget<QPlainTextEdit>("txtCopPart2")->toPlainText(),
                 toQString(kCopyrightDefault));
        auto* preview = f.widget<QTextEdit>("rtfOutputFile");
        QVERIFY(preview->isReadOnly());
        QVERIFY(preview->toPlainText().isEmpty());
        // The preview uses a fixed-pitch font, so the columns of the written file line up on
        // screen.
        QVERIFY(QFontInfo(preview->font()).fixedPitch());
    }

    void everyPageSwitchShowsExactlyOneFrame()
    {
        WindowFixture f;
        // The sequence selects page 1 twice in a row, jumps backwards, and ends on 0, so
        // re-selecting the current tab and moves in both directions are covered.
        for (int index : {4, 1, 1, 3, 0, 2, 4, 3, 2, 0}) {
            f.showPage(index);
            QCOMPARE(visibleFrames(f), QStringList{kFrames[index]});
        }
    }

    void returningToTheFirstTabResetsBothDates()
    {
        WindowFixture f;
        const QString today = Form1::todayText();
        auto* release = f.widget<QLineEdit>("txtGenReleaseDate");
        // Selecting all first makes the typed date replace today's text rather than add to it.
        release->selectAll();
        QTest::keyClicks(release, QStringLiteral("Jan 1, 2000"));
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), "Jan 1, 2000");
        // Leaving for another page keeps the edited date. Only a return to page 0 resets it.
        f.showPage(2);
        QCOMPARE(release->text(), QStringLiteral("Jan 1, 2000"));
        f.showPage(0);
        QCOMPARE(release->text(), today);
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), today.toStdString());

        // A click on the tab already selected counts as a click too.
        release->setText(QString());
        QTest::keyClicks(release, QStringLiteral("soon"));
        // The tab rectangle's centre hits tab 0 even though it is already current.
        QTabBar* bar = f.tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(release->text(), today);
    }

    void userEditsReachTheFormAndFormChangesReachTheWidgets()
    {
        WindowFixture f;
        MissionForm& form = f.window->form();
        int notices = 0;
        // Counts every change notice the form sends, whatever the control.
        form.addListener([&notices](const ControlState&) { ++notices; });

        typeText(f.widget("txtGenAuthor"), QStringLiteral("Zo\u00EB"));
        QCOMPARE(form.text("txtGenAuthor"), "Zo\u00EB");
        // Three characters typed give three notices, one per keystroke. The non-ASCII "ë" counts
        // as one character like the others.
        QCOMPARE(notices, 3);

        auto* description = f.widget<QPlainTextEdit>("txtGenDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("one"));
        QTest::keyClick(description, Qt::Key_Return);
        typeText(description, QStringLiteral("two\u00A0three"));
        // Return in the multi-line box reaches the form as CR LF, and the non-breaking space
        // survives unchanged.
        QCOMPARE(form.text("txtGenDescription"), "one\r\ntwo\u00A0three");

        f.showPage(1);
        auto* map = f.widget<QComboBox>("cboPlaMap");
        map->lineEdit()->selectAll();
        // Text typed into an editable drop-down that matches no item leaves the chosen index at -1
        // while the form still records the text.
        QTest::keyClicks(map, QStringLiteral("Maybe"));
        QCOMPARE(form.text("cboPlaMap"), "Maybe");
        QCOMPARE(form.listIndex("cboPlaMap"), -1);

        form.setText("txtPlaLevelName", "The Bell at Dawn");
        QCOMPARE(f.widget<QLineEdit>("txtPlaLevelName")->text(),
                 QStringLiteral("The Bell at Dawn"));
        form.setText("txtCopPart2", "a\r\nb");
        // In the other direction, the form's CR LF is shown as a single LF in the widget.
        QCOMPARE(f.widget<QPlainTextEdit>("txtCopPart2")->toPlainText(), QStringLiteral("a\nb"));
        form.setEnabled("txtPlaLength", true);
        QVERIFY(f.widget("txtPlaLength")->isEnabled());
        // Choosing by index updates both the widget and the form's text. Here item 1 gives "Yes".
        form.chooseItem("cboPlaMap", 1);
        QCOMPARE(map->currentText(), QStringLiteral("Yes"));
        QCOMPARE(form.text("cboPlaMap"), "Yes");
    }

    // A copied line brings its line break along. Pasted into a one-line box or a drop-down's
    // edit part, the text joins the line where the cursor is and typing goes on after it.
    void pastedLinesJoinTheLineAtTheCursor()
    {
        WindowFixture f;
        f.showPage(1);
        for (const char* name : {"txtPlaLevelName", "cboPlaMap"}) {
            // f.widget<QComboBox> yields null for the plain text box, so the ternary falls back to
            // the box itself as a line edit.
            auto* combo = f.widget<QComboBox>(name);
            QLineEdit* edit = combo ? combo->lineEdit() : f.widget<QLineEdit>(name);
            edit->setFocus();
            // Ctrl+A selects whatever the box held, so the typed words replace it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("By the "));
            // The CR LF becomes one space and the trailing LF adds nothing: "By the " + "Bell" + "
            // " + "at Dawn" + "!" gives the expected line.
            QGuiApplication::clipboard()->setText(QStringLiteral("Bell\r\nat Dawn\n"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("!"));
            QCOMPARE(edit->text(), QStringLiteral("By the Bell at Dawn!"));
            QCOMPARE(f.window->form().text(Field(std::string_view(name))), "By the Bell at Dawn!");
        }
    }

    // A paste in a one-line box is one step of its undo history, line breaks or not: one undo
    // brings back exactly what the box held, one redo the joined paste, by each way to paste.
    void pasteIsOneUndoStep_data()
    {
        // Each row names the box, the paste route, the clipboard text, whether the typed text is
        // selected first, and the single line expected afterwards.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        const QString typed = QStringLiteral("My long author text");
        for (const char* how : {"Ctrl+V", "Shift+Insert", "menu"}) {
            // With everything selected, the paste replaces the typed text. The trailing CR LF
            // vanishes and the inner one becomes a space.
            QTest::addRow("over all, CR LF, %s", how)
                << QStringLiteral("txtGenAuthor") << QString::fromLatin1(how)
                << QStringLiteral("Pasted One\r\nPasted Two\r\n") << true
                << QStringLiteral("Pasted One Pasted Two");
            // A leading LF becomes the space between the typed text and the paste; the trailing LF
            // is dropped.
            QTest::addRow("at the end, LF, %s", how)
                << QStringLiteral("txtGenAuthor") << QString::fromLatin1(how)
                << QStringLiteral("\nPasted One\nPasted Two\n") << false
                << typed + QStringLiteral(" Pasted One Pasted Two");
        }
        // No line break leads this clip, so the drop-down joins it straight onto the typed text
        // with no space between.
        QTest::addRow("drop-down, at the end, CR LF, Ctrl+V")
            << QStringLiteral("cboGenBriefing") << QStringLiteral("Ctrl+V")
            << QStringLiteral("Pasted One\r\nPasted Two") << false
            << typed + QStringLiteral("Pasted One Pasted Two");
        // A clip without line breaks goes in unchanged, as a control for the rows above.
        QTest::addRow("no line break, Ctrl+V")
            << QStringLiteral("txtGenAuthor") << QStringLiteral("Ctrl+V")
            << QStringLiteral(" and more") << false << typed + QStringLiteral(" and more");
    }

    void pasteIsOneUndoStep()
    {
        QFETCH(QString, control);
        QFETCH(QString, how);
        QFETCH(QString, clip);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        WindowFixture f;
        f.showPage(0);
        const std::string name = control.toStdString();
        auto* combo = f.widget<QComboBox>(name);
        QLineEdit* edit = combo ? combo->lineEdit() : f.widget<QLineEdit>(name);
        // Reads the form's copy of the control each time it is called, so every check sees the
        // current value.
        const auto inForm = [&] {
            return QString::fromStdString(f.window->form().text(Field(std::string_view(name))));
        };
        edit->setFocus();
        // Clears anything already in the box before typing, so the undo history starts from the
        // typed text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        const QString typed = QStringLiteral("My long author text");
        QTest::keyClicks(edit, typed);
        if (selectAll)
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(clip);
        if (how == QLatin1String("Ctrl+V")) {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("Shift+Insert")) {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            // A keyboard-reason context menu event makes the line edit build its standard menu as
            // a child. The newest child menu is the one just opened.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edit, &event);
            const QList<QMenu*> menus = edit->findChildren<QMenu*>();
            QVERIFY(!menus.isEmpty());
            QAction* paste = pasteAction(menus.back());
            // The paste entry must exist and be enabled, since the clipboard was just filled with
            // text.
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
            // Closes the menu so it does not stay open into the undo checks that follow.
            menus.back()->close();
        }
        QCOMPARE(edit->text(), pasted);
        QCOMPARE(inForm(), pasted);
        // One Ctrl+Z must return to exactly the typed text, and Ctrl+Shift+Z must bring the whole
        // joined paste back. The form must follow each step.
        QVERIFY(edit->isUndoAvailable());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(inForm(), typed);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), pasted);
        QCOMPARE(inForm(), pasted);
        // Typing after the paste is a step of its own.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("!"));
        // Undo here removes only the "!", leaving the paste in place, which shows the two edits
        // are separate steps.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), pasted);
    }

    // A one-line box holds a bounded line, which it lays out quickly at every paint: a paste
    // that would take it past that is refused whole and said, the box and the form left as
    // they were; one that fills it to the bound goes in whole.
    void pastePastTheLengthIsRefusedWhole()
    {
        WindowFixture f;
        f.showPage(0);
        auto* author = f.widget<QLineEdit>("txtGenAuthor");
        author->setFocus();
        QTest::keyClicks(author, QStringLiteral("Ada"));
        // "Ada" already fills three characters of the bound, so `room` is what a paste may still
        // add.
        const int room = OneLineValidator::kMaxOneLineLength - 3;
        // In lines of thirty characters, as a long copied text brings them, starting on a
        // line of its own: joined, `room` characters after "Ada".
        QString lines = QStringLiteral("\r\n");
        // The leading " " stands for the CR LF that opens `lines`, which joins as a space.
        QString joined = QStringLiteral(" ");
        // Each line is a six-wide number plus 24 characters, 30 in all, and joins with one space
        // as 31. The loop stops before `joined` would pass `room`.
        while (joined.size() + 31 <= room) {
            const QString line = QStringLiteral("%1 a line of thirty chars.").arg(joined.size(), 6);
            lines += line + QStringLiteral("\r\n");
            joined += line + QLatin1Char(' ');
        }
        // Pads the last line with x's and gives it no line break, so the join lands exactly on
        // `room`.
        lines += QString(room - joined.size(), QLatin1Char('x'));
        joined += QString(room - joined.size(), QLatin1Char('x'));
        QCOMPARE(joined.size(), room);

        // Joined, these clips give room+2 and room+3 characters after "Ada", each one or more past
        // the bound; the five-million-character clip is far past it. Each must leave "Ada"
        // unchanged.
        for (const QString& clip : {lines + QStringLiteral("xy"), lines + QStringLiteral("\nxy"),
                                    QString(5'000'000, QLatin1Char('y'))}) {
            // Hides any earlier tooltip, so QTRY_VERIFY waits for the notice this paste raises.
            QToolTip::hideText();
            QGuiApplication::clipboard()->setText(clip);
            QTest::keyClick(author, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(author->text(), QStringLiteral("Ada"));
            QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY2(
                QToolTip::text().startsWith(QStringLiteral("Not pasted: this box holds at most")),
                qPrintable(QToolTip::text()));
        }
        // Nor does an assistive tool, a drop or an input method take the box past it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(author);
        // Setting the whole value to room+4 characters exceeds the bound by one (the bound is
        // room+3) and must be refused.
        accessible->setText(QAccessible::Value, QString(room + 4, QLatin1Char('z')));
        QCOMPARE(author->text(), QStringLiteral("Ada"));
        // Replacing "Ada" with room+4 characters is checked only for agreement: the form must hold
        // whatever the box ends up with.
        accessible->editableTextInterface()->replaceText(0, 3, QString(room + 4, QLatin1Char('z')));
        QCOMPARE(QString::fromStdString(f.window->form().text("txtGenAuthor")), author->text());
        // Restores "Ada" in case the replacement above changed the box.
        author->setText(QStringLiteral("Ada"));
        QInputMethodEvent commit;
        // Committing room+1 characters after "Ada" gives one over the bound.
        commit.setCommitString(QString(room + 1, QLatin1Char('z')));
        QApplication::sendEvent(author, &commit);
        QCOMPARE(author->text(), QStringLiteral("Ada"));
        QMimeData data;
        data.setText(lines + QStringLiteral("xy"));
        const QPointF at(author->rect().center());
        // A drag must be entered before the drop is delivered, so both events go to the box. The
        // dropped text would join to two past the bound.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(author, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(author, &drop);
        QCOMPARE(author->text(), QStringLiteral("Ada"));
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");

        // `lines` alone joins to exactly `room` after "Ada", which reaches the bound and is
        // accepted whole. One undo then takes it all back out.
        QGuiApplication::clipboard()->setText(lines);
        QTest::keyClick(author, Qt::Key_End);
        QTest::keyClick(author, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(author->text(), QStringLiteral("Ada") + joined);
        QCOMPARE(author->text().size(), OneLineValidator::kMaxOneLineLength);
        QCOMPARE(QString::fromStdString(f.window->form().text("txtGenAuthor")), author->text());
        QTest::keyClick(author, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(author->text(), QStringLiteral("Ada"));
    }

    void tabKeyWalksEachPageInOrderAndWraps_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
        // On the General page the tab strip comes after the page's controls. On every other page
        // it comes first.
        QTest::newRow("General") << 0 << QStringList{"txtGenDate",        "txtGenAuthor",
                                                     "txtGenContact",     "txtGenHomepage",
                                                     "txtGenReleaseDate", "txtGenDescription",
                                                     "cboGenBriefing",    "TabStrip1"};
        QTest::newRow("Playing") << 1 << QStringList{"TabStrip1",        "txtPlaLevelName",
                                                     "txtPlaFileName",   "cboPlaDifficulty",
                                                     "cboPlaEquipStore", "cboPlaMap",
                                                     "cboPlaAutomap",    "cboPlaNewGraphics",
                                                     "cboPlaNewSounds",  "cboPlaMultLanguage",
                                                     "cboPlaBriefing"};
        QTest::newRow("Loading") << 2
                                 << QStringList{"TabStrip1", "txtLoaBase", "txtLoaBuildTime",
                                                "txtLoaInstructions"};
        QTest::newRow("Copyright") << 3 << QStringList{"TabStrip1", "txtCopPart1", "txtCopPart2"};
        QTest::newRow("Create") << 4
                                << QStringList{"TabStrip1", "txtCreOutputFile", "cmdCreateFile",
                                               "cmdExit", "rtfOutputFile"};
    }

    void tabKeyWalksEachPageInOrderAndWraps()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        WindowFixture f;
        f.showPage(page);
        // Starting on the first name and pressing Tab once per entry must visit each name in turn
        // and end back on the first, which proves the order wraps.
        f.widget(order.front().toStdString())->setFocus();
        QStringList walked{focusName()};
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
        }
        QCOMPARE(walked, order + QStringList{order.front()});
    }

    void enabledBoxesJoinTheFocusOrder()
    {
        WindowFixture f;
        f.showPage(1);
        // Enabling the three boxes must put each into the Tab chain at its place in the layout.
        f.window->form().setEnabled("txtPlaDiffInfo", true);
        f.window->form().setEnabled("txtPlaFileSize", true);
        f.window->form().setEnabled("txtPlaLength", true);
        f.widget("cboPlaDifficulty")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // txtPlaDiffInfo now follows cboPlaDifficulty, ahead of cboPlaEquipStore.
        QCOMPARE(focusName(), QStringLiteral("txtPlaDiffInfo"));
        f.widget("cboPlaBriefing")->setFocus();
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
        }
        // The other two come after cboPlaBriefing and before the walk wraps to the tab strip.
        QCOMPARE(walked, (QStringList{"txtPlaFileSize", "txtPlaLength", "TabStrip1"}));
    }

    void arrowKeysOnTheTabStripChangeThePage()
    {
        WindowFixture f;
        // The tab bar needs focus for the arrow keys to reach it.
        f.tabs()->tabBar()->setFocus();
        QTest::keyClick(f.tabs()->tabBar(), Qt::Key_Right);
        QCOMPARE(visibleFrames(f), QStringList{"fraPlaying"});
        QTest::keyClick(f.tabs()->tabBar(), Qt::Key_Left);
        QCOMPARE(visibleFrames(f), QStringList{"fraGeneral"});
    }

    void controlKeysTurnThePagesFromInsideAField_data()
    {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        // Ctrl+Shift+Tab is listed as Key_Backtab because Qt delivers Shift+Tab under that key
        // code.
        const struct {
            const char* name;
            int key;
            Qt::KeyboardModifiers modifiers;
            int step;
        } keys[] = {
            {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
            {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
            {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
            {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
        };
        // Each of the four keys is tried from a one-line box, a multi-line box, a drop-down, a
        // button, the preview and the tab strip: 24 rows in all.
        for (const char* inside : {"txtGenAuthor", "txtGenDescription", "cboGenBriefing",
                                   "cmdCreateFile", "rtfOutputFile", "TabStrip1"}) {
            for (const auto& key : keys) {
                QTest::addRow("%s in %s", key.name, inside)
                    << QString::fromLatin1(inside) << key.key << int(key.modifiers) << key.step;
            }
        }
    }

    // Each key turns one page, wrapping round at either end, from wherever the focus is; the
    // General page reached that way resets its dates as a click on its tab does.
    void controlKeysTurnThePagesFromInsideAField()
    {
        QFETCH(QString, inside);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        WindowFixture f;
        QWidget* start = f.widget(inside.toStdString());
        // The button and the preview live on the Create frame, so that page must show before they
        // can take focus. Every other start is on page 0.
        int page = start->parentWidget()->objectName() == QLatin1String("FraCreate") ? 4 : 0;
        f.showPage(page);
        auto* release = f.widget<QLineEdit>("txtGenReleaseDate");
        // An edited release date shows whether reaching page 0 by keyboard resets it.
        release->setText(QStringLiteral("soon"));
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), "soon");
        start->setFocus();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
            // Adding 5 before the modulo keeps the index non-negative; from page 0 a step of -1
            // gives (0 - 1 + 5) % 5 = 4. Five presses go all the way round.
            page = (page + step + 5) % 5;
            QCOMPARE(f.tabs()->currentIndex(), page);
            QCOMPARE(visibleFrames(f), QStringList{kFrames[page]});
            // After each turn the focus sits on the tab strip, whatever control held it before.
            QCOMPARE(focusName(), QStringLiteral("TabStrip1"));
            if (page == 0)
                QCOMPARE(release->text(), Form1::todayText());
        }
    }

    void everyInputIsNamedForScreenReaders()
    {
        WindowFixture f;
        // Every control the form knows must have a non-empty accessible name. The two checked
        // below must match their exact texts.
        for (const ControlState& state : f.window->form().controls())
            QVERIFY2(!f.widget(state.name)->accessibleName().isEmpty(), state.name.c_str());
        QCOMPARE(f.widget("txtGenReleaseDate")->accessibleName(),
                 QStringLiteral("Date of Release"));
        QCOMPARE(f.widget("txtLoaInstructions")->accessibleName(),
                 QStringLiteral("Instructions on how to run this mission"));
    }

    void pageTablesPlaceEachControlOnceInsideItsFrame()
    {
        WindowFixture f;
        QSet<QString> seen;
        // Across all page tables, each control name may appear only once. The widget's parent must
        // be the table's frame, and it must lie wholly inside that frame.
        for (const PageTable& page : pageTables()) {
            auto* frame = f.widget<QGroupBox>(page.frameName);
            QVector<QRect> inputs;
            for (const ControlRow& row : page.rows) {
                const QString name = toQString(row.name);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen << name;
                QWidget* widget = f.widget(row.name);
                QCOMPARE(widget->parentWidget(), frame);
                QVERIFY2(frame->rect().contains(widget->geometry()), qPrintable(name));
                // Only inputs, buttons and the preview are checked for overlap with one another.
                // Labels are left out of this check.
                if (row.kind == Kind::TextBox || row.kind == Kind::MultiLineBox ||
                    row.kind == Kind::DropDown || row.kind == Kind::Button ||
                    row.kind == Kind::Preview) {
                    for (const QRect& other : inputs)
                        QVERIFY2(!other.intersects(widget->geometry()), qPrintable(name));
                    inputs << widget->geometry();
                }
            }
        }
        // Every control in the form must also appear in some page table.
        for (const ControlState& state : f.window->form().controls())
            QVERIFY2(seen.contains(QString::fromStdString(state.name)), state.name.c_str());
    }

    // The design sized every label for its text at the dialog font; a face that runs wider
    // would cut captions off.
    void everyLabelTextFitsItsBox()
    {
        WindowFixture f;
        QStringList cut;
        QList<QLabel*> labels = f.window->findChildren<QLabel*>();
        // Opening the About box creates it, so its labels can be checked along with the window's.
        f.window->mnuAbout_Click();
        labels += f.window->aboutBox()->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->text().isEmpty())
                continue;
            // Measuring at the label's width with a tall height shows the wrapped height. A text
            // needing more width or height than the label has would be cut off.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, label->width(), 10000), Qt::TextWordWrap | label->alignment(),
                label->text());
            if (needed.height() > label->height() || needed.width() > label->width())
                cut << QStringLiteral("%1 needs %2x%3 in %4x%5")
                           .arg(label->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(label->width())
                           .arg(label->height());
        }
        // All cut labels are collected and reported together, so one run lists every failure at
        // once.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

// Provides the main function that builds the application and runs every private slot of
// WindowTest.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
