// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>

#include "gui_support.h"
#include "page_tables.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

const char* const kFrames[] = {"fraGeneral", "fraPlaying", "fraLoading", "fraCopyright",
                               "FraCreate"};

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
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return {};
    if (qobject_cast<QComboBox*>(focus->parentWidget()) ||
        qobject_cast<QTabWidget*>(focus->parentWidget()))
        return focus->parentWidget()->objectName();
    if (focus->objectName().isEmpty() && focus->parentWidget())
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        initApplicationLook();
        // The recent-files list this program's Create File and Open fill lives in a folder of
        // its own: the test of that list runs beside it and must see only its own files.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void startsOnTheGeneralPageWithTodayAndTheDefaults()
    {
        WindowFixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillwright"));
        QCOMPARE(f.window->centralWidget()->size(), QSize(654, 545));
        QCOMPARE(visibleFrames(f), QStringList{"fraGeneral"});
        const QString today = Form1::todayText();
        QCOMPARE(f.widget<QLineEdit>("txtGenDate")->text(), today);
        QCOMPARE(f.widget<QLineEdit>("txtGenReleaseDate")->text(), today);
        QCOMPARE(focusName(), QStringLiteral("txtGenDate"));

        for (std::string_view name : kDropDownFillOrder) {
            auto* combo = f.widget<QComboBox>(name);
            QCOMPARE(combo->currentText(), QStringLiteral("No"));
            QCOMPARE(combo->currentIndex(), -1);
            QCOMPARE(combo->count(), 2);
            QCOMPARE(f.window->form().listIndex(name), -1);
        }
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
        QVERIFY(QFontInfo(preview->font()).fixedPitch());
    }

    void everyPageSwitchShowsExactlyOneFrame()
    {
        WindowFixture f;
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
        release->selectAll();
        QTest::keyClicks(release, QStringLiteral("Jan 1, 2000"));
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), "Jan 1, 2000");
        f.showPage(2);
        QCOMPARE(release->text(), QStringLiteral("Jan 1, 2000"));
        f.showPage(0);
        QCOMPARE(release->text(), today);
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), today.toStdString());

        // A click on the tab already selected counts as a click too.
        release->setText(QString());
        QTest::keyClicks(release, QStringLiteral("soon"));
        QTabBar* bar = f.tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(release->text(), today);
    }

    void userEditsReachTheFormAndFormChangesReachTheWidgets()
    {
        WindowFixture f;
        MissionForm& form = f.window->form();
        int notices = 0;
        form.addListener([&notices](const ControlState&) { ++notices; });

        typeText(f.widget("txtGenAuthor"), QStringLiteral("Zo\u00EB"));
        QCOMPARE(form.text("txtGenAuthor"), "Zo\u00EB");
        QCOMPARE(notices, 3);

        auto* description = f.widget<QPlainTextEdit>("txtGenDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("one"));
        QTest::keyClick(description, Qt::Key_Return);
        typeText(description, QStringLiteral("two\u00A0three"));
        QCOMPARE(form.text("txtGenDescription"), "one\r\ntwo\u00A0three");

        f.showPage(1);
        auto* map = f.widget<QComboBox>("cboPlaMap");
        map->lineEdit()->selectAll();
        QTest::keyClicks(map, QStringLiteral("Maybe"));
        QCOMPARE(form.text("cboPlaMap"), "Maybe");
        QCOMPARE(form.listIndex("cboPlaMap"), -1);

        form.setText("txtPlaLevelName", "The Bell at Dawn");
        QCOMPARE(f.widget<QLineEdit>("txtPlaLevelName")->text(),
                 QStringLiteral("The Bell at Dawn"));
        form.setText("txtCopPart2", "a\r\nb");
        QCOMPARE(f.widget<QPlainTextEdit>("txtCopPart2")->toPlainText(), QStringLiteral("a\nb"));
        form.setEnabled("txtPlaLength", true);
        QVERIFY(f.widget("txtPlaLength")->isEnabled());
        form.chooseItem("cboPlaMap", 1);
        QCOMPARE(map->currentText(), QStringLiteral("Yes"));
        QCOMPARE(form.text("cboPlaMap"), "Yes");
    }

    // A copied line brings its line break along. Pasted into a one-line box or a drop-down's
    // edit part, the text joins the line where the cursor is and typing goes on after it; a
    // paste far longer than the box is kept whole, as the form holds it.
    void pastedLinesJoinTheLineAtTheCursor()
    {
        WindowFixture f;
        f.showPage(1);
        for (const char* name : {"txtPlaLevelName", "cboPlaMap"}) {
            auto* combo = f.widget<QComboBox>(name);
            QLineEdit* edit = combo ? combo->lineEdit() : f.widget<QLineEdit>(name);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("By the "));
            QGuiApplication::clipboard()->setText(QStringLiteral("Bell\r\nat Dawn\n"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("!"));
            QCOMPARE(edit->text(), QStringLiteral("By the Bell at Dawn!"));
            QCOMPARE(f.window->form().text(Field(std::string_view(name))), "By the Bell at Dawn!");
        }

        QString huge;
        for (int i = 0; i < 5000; ++i)
            huge += QStringLiteral("%1 a line of forty characters or so....\n").arg(i, 5);
        QGuiApplication::clipboard()->setText(huge);
        auto* author = f.widget<QLineEdit>("txtGenAuthor");
        f.showPage(0);
        author->setFocus();
        QTest::keyClick(author, Qt::Key_V, Qt::ControlModifier);
        huge.chop(1);
        huge.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QCOMPARE(author->text().size(), huge.size());
        QCOMPARE(author->text(), huge);
        QCOMPARE(QString::fromStdString(f.window->form().text("txtGenAuthor")), huge);
    }

    void tabKeyWalksEachPageInOrderAndWraps_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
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
        f.window->form().setEnabled("txtPlaDiffInfo", true);
        f.window->form().setEnabled("txtPlaFileSize", true);
        f.window->form().setEnabled("txtPlaLength", true);
        f.widget("cboPlaDifficulty")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("txtPlaDiffInfo"));
        f.widget("cboPlaBriefing")->setFocus();
        QStringList walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
        }
        QCOMPARE(walked, (QStringList{"txtPlaFileSize", "txtPlaLength", "TabStrip1"}));
    }

    void arrowKeysOnTheTabStripChangeThePage()
    {
        WindowFixture f;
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
        int page = start->parentWidget()->objectName() == QLatin1String("FraCreate") ? 4 : 0;
        f.showPage(page);
        auto* release = f.widget<QLineEdit>("txtGenReleaseDate");
        release->setText(QStringLiteral("soon"));
        QCOMPARE(f.window->form().text("txtGenReleaseDate"), "soon");
        start->setFocus();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
            page = (page + step + 5) % 5;
            QCOMPARE(f.tabs()->currentIndex(), page);
            QCOMPARE(visibleFrames(f), QStringList{kFrames[page]});
            QCOMPARE(focusName(), QStringLiteral("TabStrip1"));
            if (page == 0)
                QCOMPARE(release->text(), Form1::todayText());
        }
    }

    void everyInputIsNamedForScreenReaders()
    {
        WindowFixture f;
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
                if (row.kind == Kind::TextBox || row.kind == Kind::MultiLineBox ||
                    row.kind == Kind::DropDown || row.kind == Kind::Button ||
                    row.kind == Kind::Preview) {
                    for (const QRect& other : inputs)
                        QVERIFY2(!other.intersects(widget->geometry()), qPrintable(name));
                    inputs << widget->geometry();
                }
            }
        }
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
        f.window->mnuAbout_Click();
        labels += f.window->aboutBox()->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->text().isEmpty())
                continue;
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
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
