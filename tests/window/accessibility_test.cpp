// SPDX-License-Identifier: MIT
// The window as a screen reader reads it, through Qt's accessibility interfaces: the same
// names, roles, relations and descriptions the desktop's accessibility bus hands on.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include "about_box.h"
#include "gui_support.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

// Shorthand for Qt's lookup of an object's accessibility interface; the tests use the result
// without a null check, so every object passed in must have one.
QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Collects the object name of each direct child in the accessible tree, in the order the interface
// reports them. The tests check membership only, so an unnamed child adds an empty string and does
// no harm.
QStringList childNames(QAccessibleInterface* parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        names << child->object()->objectName();
    }
    return names;
}

// The caption labels that the interface says name it (Qt adds the enclosing frame too).
QList<QLabel*> captionLabels(QAccessibleInterface* input)
{
    QList<QLabel*> labels;
    // Each relation is a pair of the other end's interface and the relation flags; the cast keeps
    // only QLabel objects, so the enclosing frame's entry drops out.
    for (const auto& [other, relation] : input->relations(QAccessible::Label)) {
        if (auto* label = qobject_cast<QLabel*>(other->object()))
            labels << label;
    }
    return labels;
}

}  // namespace

// One fresh window per test function; the settings member lives as long as the test object, across
// every test.
class AccessibilityTest : public QObject {
    Q_OBJECT

    OwnSettings m_settings;

private slots:
    // Runs once before the first test, so every window built below is drawn with the same
    // application look.
    void initTestCase() { initApplicationLook(); }

    // Each input is announced by its caption and its role; its caption is its label, and the
    // caption's label relation points back at it.
    void everyInputIsNamedAndLabelledByItsCaption()
    {
        WindowFixture f;
        // Walks every control the form lists, so a control added to the form is checked here with
        // no change to this test.
        for (const ControlState& state : f.window->form().controls()) {
            QWidget* widget = f.widget(state.name);
            QAccessibleInterface* input = accessible(widget);
            const QString name = input->text(QAccessible::Name);
            // The control's name is the failure message, so a failing row says which input lost
            // its name.
            QVERIFY2(!name.isEmpty(), state.name.c_str());
            const QList<QLabel*> labels = captionLabels(input);
            // Exactly one label: a second QLabel claiming the input, such as a stray caption,
            // fails here.
            QCOMPARE(labels.size(), 1);
            // Qt derives the label relation from the buddy, so the caption must have this exact
            // widget as its buddy.
            QCOMPARE(labels.front()->buddy(), widget);
            // The caption's own accessible name may run on past the input's name, so only its
            // start is compared.
            QVERIFY2(accessible(labels.front())->text(QAccessible::Name).startsWith(name),
                     state.name.c_str());
            QLabel* caption = labels.front();
            // The reverse direction: the caption must label exactly one object, and that object
            // must be the input.
            const auto labelled = accessible(caption)->relations(QAccessible::Labelled);
            QCOMPARE(labelled.size(), 1);
            QCOMPARE(labelled.front().first->object(), widget);
        }
    }

    // Role is stored as an int because the column is an int; an empty description means the input
    // must report none at all.
    void namesRolesAndDescriptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("text box with a hint")
            << "txtGenDate" << int(QAccessible::EditableText) << "Date"
            << "(Duh)";
        QTest::newRow("drop-down: the caption, not its answer")
            << "cboPlaMap" << int(QAccessible::ComboBox) << "Map"
            << "Does your mission have a map? (Yes/No)";
        QTest::newRow("hint that wraps over lines")
            << "txtLoaBase" << int(QAccessible::EditableText) << "Base"
            << "(If you started building this mission from another mission, give the name of "
               "the old mission here)";
        QTest::newRow("caption of a box on a row with another")
            << "txtPlaLength" << int(QAccessible::EditableText) << "Length (in seconds)"
            << "";
        QTest::newRow("box without a hint")
            << "txtLoaInstructions" << int(QAccessible::EditableText)
            << "Instructions on how to run this mission"
            << "";
        QTest::newRow("hint below its box") << "txtCreOutputFile" << int(QAccessible::EditableText)
                                            << "Path and Name of the Mission File to be Built"
                                            << "(Ex: C:\\Games\\Gloamreach\\MyLevel.Txt)";
        QTest::newRow("caption that carries a hint after its colon")
            << "rtfOutputFile" << int(QAccessible::EditableText) << "What the file looks like"
            << "(click create file to view)";
    }

    void namesRolesAndDescriptions()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        WindowFixture f;
        // The fixture looks widgets up by std::string, so the fetched QString is converted first.
        QAccessibleInterface* input = accessible(f.widget(control.toStdString()));
        QCOMPARE(int(input->role()), role);
        QCOMPARE(input->text(QAccessible::Name), name);
        QCOMPARE(input->text(QAccessible::Description), description);
    }

    // The edit part of a drop-down carries the same name, and the box's value is its answer.
    void dropDownsSayTheirAnswerAsTheirValue()
    {
        WindowFixture f;
        auto* map = f.widget<QComboBox>("cboPlaMap");
        QAccessibleInterface* box = accessible(map);
        // At startup the Map drop-down answers "No".
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("No"));
        QAccessibleInterface* edit = box->child(1);
        QCOMPARE(edit->object(), map->lineEdit());
        QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Map"));
        QCOMPARE(box->indexOfChild(edit), 1);
        // Choosing list item 1 changes the value to "Yes", while the name stays the caption.
        f.window->form().chooseItem("cboPlaMap", 1);
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Yes"));
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Map"));
        QVERIFY(box->state().editable);
        QVERIFY(!box->state().expanded);
        // Opening the popup through the accessible action must set the expanded state; hidePopup
        // closes it again before the fixture is torn down.
        box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(box->state().expanded);
        map->hidePopup();
    }

    // The Loading page's divider and the About box's etched rule are decoration: not in the
    // tree, and nothing there is named after the frame but the frame.
    void decorativeRulesStayOutOfTheTree()
    {
        WindowFixture f;
        QAccessibleInterface* loading = accessible(f.widget("fraLoading"));
        QCOMPARE(loading->role(), QAccessible::Grouping);
        QCOMPARE(loading->text(QAccessible::Name), QStringLiteral("Loading Info:"));
        const QStringList children = childNames(loading);
        QVERIFY(children.contains(QStringLiteral("txtLoaBase")));
        // "Line1" is the divider's object name; it must not show up among the frame's accessible
        // children.
        QVERIFY(!children.contains(QStringLiteral("Line1")));
        for (int i = 0; i < loading->childCount(); ++i)
            QVERIFY(loading->child(i)->text(QAccessible::Name) != loading->text(QAccessible::Name));
        // -1 means the divider's own interface is not a child of the frame either.
        QCOMPARE(loading->indexOfChild(accessible(f.widget("Line1"))), -1);

        // Opens the About box the same way the menu item does; aboutBox() then returns it.
        f.window->mnuAbout_Click();
        QAccessibleInterface* about = accessible(f.window->aboutBox());
        QCOMPARE(about->role(), QAccessible::Dialog);
        QCOMPARE(about->text(QAccessible::Name), QStringLiteral("About Quillwright:"));
        const QStringList aboutChildren = childNames(about);
        QVERIFY(aboutChildren.contains(QStringLiteral("cmdOK")));
        // "Line1(0)" and "Line1(1)" are the object names of the etched rule's two parts.
        QVERIFY(!aboutChildren.contains(QStringLiteral("Line1(0)")));
        QVERIFY(!aboutChildren.contains(QStringLiteral("Line1(1)")));
    }

    // Errors come as alert boxes; a file written says so on the Create File button (Qt tells
    // the reader of each change of its description), and a failed run takes the word back.
    void createFileAnnouncesItsOutcome()
    {
        WindowFixture f;
        // Page 4 holds the Create File button and the output path box.
        f.showPage(4);
        QWidget* create = f.widget("cmdCreateFile");
        QAccessibleInterface* button = accessible(create);
        QVERIFY(button->text(QAccessible::Description).isEmpty());
        const QString out = f.path(QStringLiteral("out.txt"));
        f.window->form().setText("txtCreOutputFile", out.toStdString());
        QTest::mouseClick(create, Qt::LeftButton);
        // The path is given in the platform's own separators, so on Windows the slashes of out
        // becomes backslashes.
        QCOMPARE(button->text(QAccessible::Description),
                 QStringLiteral("The mission file was written to %1.")
                     .arg(QDir::toNativeSeparators(out)));

        // The folder "missing" is never made, so this write fails; answerMessages answers the
        // error box so the click returns, and the description must be empty again.
        f.window->form().setText("txtCreOutputFile",
                                 f.path(QStringLiteral("missing/out.txt")).toStdString());
        answerMessages([&] { QTest::mouseClick(create, Qt::LeftButton); });
        QVERIFY(button->text(QAccessible::Description).isEmpty());
    }

    void aboutPictureHasAName()
    {
        WindowFixture f;
        f.window->mnuAbout_Click();
        QAccessibleInterface* picture =
            accessible(f.window->aboutBox()->findChild<QLabel*>(QStringLiteral("picIcon")));
        // The icon must be a graphic with a non-empty name, so a reader does not skip it silently.
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QVERIFY(!picture->text(QAccessible::Name).isEmpty());
    }
};

// Builds the application and runs each private slot in turn, each data-driven one once per row.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
