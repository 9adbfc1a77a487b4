// SPDX-License-Identifier: MIT
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>

#include <filesystem>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "draft.h"
#include "gui_support.h"
#include "recent_files.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

const QString kRestore = QStringLiteral("&Restore");
const QString kNotNow = QStringLiteral("&Not Now");
const QString kDiscard = QStringLiteral("&Discard");

// What a question box got: its text, and the answer `answer` gave it.
struct Offer {
    QStringList texts;
    int count() const { return int(texts.size()); }
};

// Answers every message box while `action` runs with `answer` (a button's text, or "Escape"
// for the key, or "close" for the box's close button); a box without that button gets OK.
Offer answerEvery(const QString& answer, const std::function<void()>& action)
{
    Offer offer;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        offer.texts << box->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
            return;
        }
        if (answer == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (answer == QLatin1String("close")) {
            box->close();
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == answer) {
                button->click();
                return;
            }
        }
    });
    timer.start();
    action();
    return offer;
}

// The drafts in `folder`, by file name.
QStringList draftsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("draft*.json")}, QDir::Files | QDir::System);
}

QString draftText(const QString& folder)
{
    const QStringList names = draftsIn(folder);
    return names.size() == 1 ? QString::fromUtf8(readFile(QDir(folder).filePath(names.front())))
                             : QString();
}

// A window whose drafts are kept in `folder`, as the program starts one.
struct DraftWindow : WindowFixture {
    explicit DraftWindow(const QString& folder) { window->keepDrafts(folder); }
    Offer offer(const QString& answer)
    {
        return answerEvery(answer, [this] { window->offerDraft(); });
    }
};

#ifdef Q_OS_UNIX
unsigned modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}
#endif

}  // namespace

class DraftTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initApplicationLook(); }

    // Typed text is kept in a private draft; a window closed without Create File leaves it,
    // and the next start brings it back on request, choices and greyed boxes as they were. The
    // restored draft stays until the form is written, also when the window closes unchanged.
    void draftBringsBackWhatWasTyped()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("share/quillwright"));
        {
            DraftWindow f(folder);
            typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada Rook \u65E5\u672C"));
            f.showPage(1);
            auto* briefing = f.widget<QComboBox>("cboPlaBriefing");
            briefing->setFocus();
            QTest::keyClick(briefing, Qt::Key_Down);
            QTest::keyClick(briefing, Qt::Key_Down);
            QVERIFY(f.widget("txtPlaFileSize")->isEnabled());
            QTRY_COMPARE(draftsIn(folder).size(), 1);
#ifdef Q_OS_UNIX
            // On Windows the folder lies in the user's local application data, which its
            // access list keeps private; permission bits say nothing there.
            QCOMPARE(modeOf(folder), 0700u);
            QCOMPARE(modeOf(QDir(folder).filePath(draftsIn(folder).front())), 0600u);
#endif
            f.window->cmdExit_Click();
            QVERIFY(!f.window->isVisible());
        }
        for (int start = 0; start < 2; ++start) {
            DraftWindow f(folder);
            QCOMPARE(f.offer(kRestore).count(), 1);
            QCOMPARE(f.widget<QLineEdit>("txtGenAuthor")->text(),
                     QStringLiteral("Ada Rook \u65E5\u672C"));
            QCOMPARE(f.window->form().listIndex("cboPlaBriefing"), 1);
            QVERIFY(f.widget("txtPlaFileSize")->isEnabled());
            QCOMPARE(draftsIn(folder).size(), 1);
            f.window->close();
        }
        DraftWindow f(folder);
        QVERIFY(f.offer(kRestore).count() == 1);
        f.window->form().setText("txtCreOutputFile", f.path("out.txt").toStdString());
        // Written, with a word that the two characters became "?".
        answerEvery({}, [&] { f.window->cmdCreateFile_Click(); });
        QVERIFY(QFileInfo::exists(f.path("out.txt")));
        QVERIFY(draftsIn(folder).isEmpty());
    }

    // Without a draft nothing is asked and the window starts exactly as it always has; a
    // discarded draft goes; Create File removes the draft, and its own write-backs keep none.
    void draftAbsentDeclinedOrWrittenAway()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("drafts"));
        std::vector<ControlState> fresh;
        {
            WindowFixture plain;
            fresh = plain.window->form().controls();
        }
        DraftWindow f(folder);
        QCOMPARE(f.offer(kRestore).count(), 0);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(f.window->form().controls().size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const ControlState& now = f.window->form().controls()[i];
            QVERIFY2(now.text == fresh[i].text && now.enabled == fresh[i].enabled &&
                         now.listIndex == fresh[i].listIndex,
                     now.name.c_str());
        }
        {
            DraftWindow gone(folder);
            typeText(gone.widget("txtGenAuthor"), QStringLiteral("Ada"));
        }
        QCOMPARE(draftsIn(folder).size(), 1);
        {
            DraftWindow next(folder);
            QCOMPARE(next.offer(kDiscard).count(), 1);
            QCOMPARE(next.window->form().text("txtGenAuthor"), "");
            QVERIFY(draftsIn(folder).isEmpty());
        }

        typeText(f.widget("txtGenAuthor"), QStringLiteral("Rook"));
        QTRY_COMPARE(draftsIn(folder).size(), 1);
        f.window->form().setText("txtCreOutputFile",
                                 f.path(QStringLiteral("out.txt")).toStdString());
        f.window->cmdCreateFile_Click();
        QVERIFY(draftsIn(folder).isEmpty());
        QTest::qWait(1000);
        QVERIFY(draftsIn(folder).isEmpty());
    }

    // Each window keeps its own draft, locked while it is open: another copy offers none of
    // them; once their windows are gone, both are offered, newest first, and Not Now keeps them.
    void eachWindowKeepsItsOwnDraft()
    {
        QTemporaryDir home;
        const QString folder = home.path();
        auto first = std::make_unique<DraftWindow>(folder);
        typeText(first->widget("txtGenAuthor"), QStringLiteral("First"));
        QTRY_COMPARE(draftsIn(folder).size(), 1);
        QTest::qWait(1100);  // a second apart, as file times count
        auto second = std::make_unique<DraftWindow>(folder);
        typeText(second->widget("txtGenAuthor"), QStringLiteral("Second"));
        QTRY_COMPARE(draftsIn(folder).size(), 2);
        {
            DraftWindow beside(folder);
            QCOMPARE(beside.offer(kRestore).count(), 0);
            QCOMPARE(beside.window->form().text("txtGenAuthor"), "");
        }
        QCOMPARE(draftsIn(folder).size(), 2);
        first.reset();
        second.reset();
        {
            DraftWindow next(folder);
            const Offer offer = next.offer(kNotNow);
            QCOMPARE(offer.count(), 2);
            QVERIFY(offer.texts[0].contains(QStringLiteral("1 of 2")));
        }
        QCOMPARE(draftsIn(folder).size(), 2);
        DraftWindow last(folder);
        QCOMPARE(last.offer(kRestore).count(), 1);
        QCOMPARE(last.window->form().text("txtGenAuthor"), "Second");
    }

    // Every way out writes the change still waiting for the typing to pause.
    void everyExitKeepsTheLastChange_data()
    {
        QTest::addColumn<QString>("exit");
        for (const char* exit : {"Exit button", "Ctrl+Q", "File > Exit", "close box"})
            QTest::newRow(exit) << QString::fromLatin1(exit);
    }
    void everyExitKeepsTheLastChange()
    {
        QFETCH(QString, exit);
        QTemporaryDir home;
        {
            DraftWindow f(home.path());
            QLineEdit* author = f.widget<QLineEdit>("txtGenAuthor");
            author->setFocus();
            typeText(author, QStringLiteral("Quick"));
            QVERIFY(draftsIn(home.path()).isEmpty());
            if (exit == QLatin1String("Exit button"))
                QTest::mouseClick(f.widget("cmdExit"), Qt::LeftButton);
            else if (exit == QLatin1String("Ctrl+Q"))
                QTest::keyClick(author, Qt::Key_Q, Qt::ControlModifier);
            else if (exit == QLatin1String("File > Exit"))
                f.window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            else
                f.window->close();
            QVERIFY(!f.window->isVisible());
            QVERIFY2(draftText(home.path()).contains(QStringLiteral("Quick")),
                     qPrintable(draftsIn(home.path()).join(',')));
        }
    }

    // Escape and the close box mean "not now": the draft waits for the next start.
    void onlyDiscardDeletesTheDraft_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Escape") << QStringLiteral("Escape") << true;
        QTest::newRow("close box") << QStringLiteral("close") << true;
        QTest::newRow("Not Now") << kNotNow << true;
        QTest::newRow("Discard") << kDiscard << false;
    }
    void onlyDiscardDeletesTheDraft()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QTemporaryDir home;
        {
            DraftWindow f(home.path());
            typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
        }
        DraftWindow f(home.path());
        QCOMPARE(f.offer(answer).count(), 1);
        QCOMPARE(f.window->form().text("txtGenAuthor"), "");
        QCOMPARE(draftsIn(home.path()).size(), kept ? 1 : 0);
    }

    // What a file holds is no draft: opening one and leaving keeps nothing; a change after it does.
    void openingAFileMakesNoDraft()
    {
        QTemporaryDir home;
        const QString drafts = home.filePath(QStringLiteral("drafts"));
        DraftWindow f(drafts);
        const QString path = f.path(QStringLiteral("opened.txt"));
        writeFile(path, readFile(QStringLiteral(QUILLWRIGHT_TEST_DATA "/typed_bell_at_dawn.txt")));
        QVERIFY(f.window->openFile(path));
        f.showPage(0);  // the General page sets today's dates: the wizard's, not the author's
        QTest::qWait(1000);
        f.window->close();
        QVERIFY(draftsIn(drafts).isEmpty());
        f.window->show();
        typeText(f.widget("txtGenAuthor"), QStringLiteral("!"));
        f.window->close();
        QCOMPARE(draftsIn(drafts).size(), 1);
        // The draft holds the form as it stands, the opened file's path with it.
        const QJsonArray kept = QJsonDocument::fromJson(draftText(drafts).toUtf8())
                                    .object()
                                    .value(QStringLiteral("controls"))
                                    .toArray();
        QString keptPath;
        for (const QJsonValue control : kept) {
            if (control[QStringLiteral("name")] == QStringLiteral("txtCreOutputFile"))
                keptPath = control[QStringLiteral("text")].toString();
        }
        QCOMPARE(QDir::fromNativeSeparators(keptPath), QDir::fromNativeSeparators(path));
    }

    // The one draft.json an earlier version kept, written out with indents, comes back too.
    void draftAnEarlierVersionKeptIsOffered()
    {
        QTemporaryDir home;
        {
            DraftWindow f(home.filePath(QStringLiteral("new")));
            typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
        }
        const QString kept = home.filePath(QStringLiteral("new/")) +
                             draftsIn(home.filePath(QStringLiteral("new"))).front();
        writeFile(home.filePath(QStringLiteral("draft.json")),
                  QJsonDocument::fromJson(readFile(kept)).toJson(QJsonDocument::Indented));
        DraftWindow f(home.path());
        QCOMPARE(f.offer(kRestore).count(), 1);
        QCOMPARE(f.window->form().text("txtGenAuthor"), "Ada");
        f.window->close();
        QCOMPARE(draftsIn(home.path()), QStringList{QStringLiteral("draft.json")});
    }

    // A draft that cannot be one is set aside at once with one sentence, and never offered again.
    void badDraftIsSetAsideOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("malformed") << "malformed"
                                   << "not in the draft format";
        QTest::newRow("version 2") << "version 2"
                                   << "version 2 of the draft format";
        QTest::newRow("oversized")
            << "oversized" << QStringLiteral("larger than %1 MiB").arg(DraftKeeper::kMaxSize >> 20);
        QTest::newRow("unknown box") << "unknown box"
                                     << "not in the draft format";
#ifdef Q_OS_UNIX
        QTest::newRow("FIFO") << "FIFO"
                              << "not a regular file";
        QTest::newRow("link") << "link"
                              << "symbolic link";
#endif
    }
    void badDraftIsSetAsideOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString draft = home.filePath(QStringLiteral("draft-1-1.json"));
        QByteArray good;
        {
            DraftWindow f(home.filePath(QStringLiteral("elsewhere")));
            typeText(f.widget("txtGenAuthor"), QStringLiteral("Ada"));
            f.window->close();
            good = readFile(home.filePath(QStringLiteral("elsewhere/")) +
                            draftsIn(home.filePath(QStringLiteral("elsewhere"))).front());
        }
        if (kind == QLatin1String("malformed"))
            writeFile(draft, good.left(good.size() / 2));
        else if (kind == QLatin1String("version 2"))
            writeFile(draft, QByteArray(good).replace("\"draft\":1", "\"draft\":2"));
        else if (kind == QLatin1String("unknown box"))
            writeFile(draft, QByteArray(good).replace("txtGenAuthor", "txtGenAuthour"));
        else if (kind == QLatin1String("oversized")) {
            QFile big(draft);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(DraftKeeper::kMaxSize + 1));
        }
#ifdef Q_OS_UNIX
        else if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(draft).constData(), 0600), 0);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere/")) +
                                    draftsIn(home.filePath(QStringLiteral("elsewhere"))).front(),
                                draft));
#endif
        QVERIFY(QFileInfo::exists(draft) || QFileInfo(draft).isSymLink());
        QElapsedTimer clock;
        clock.start();
        DraftWindow f(home.path());
        const Offer offer = f.offer(kRestore);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(offer.count(), 1);
        QVERIFY2(offer.texts[0].contains(reason) && offer.texts[0].contains("set aside"),
                 qPrintable(offer.texts[0]));
        QCOMPARE(f.window->form().text("txtGenAuthor"), "");
        QVERIFY(!QFileInfo::exists(draft) && !QFileInfo(draft).isSymLink());
        QVERIFY(QFileInfo(draft + QStringLiteral(".unreadable")).isSymLink() ||
                QFileInfo::exists(draft + QStringLiteral(".unreadable")));
        DraftWindow next(home.path());
        QCOMPARE(next.offer(kRestore).count(), 0);
    }

    // A draft that cannot be written says so once, below the pages, and is tried again until
    // it can be.
    void unwritableDraftSaysSoOnceAndKeepsTrying()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("drafts"));
        writeFile(folder, "a file where the folder should be");
        DraftWindow f(folder);
        QSignalSpy said(f.window->draftKeeper(), &DraftKeeper::trouble);
        QLineEdit* author = f.widget<QLineEdit>("txtGenAuthor");
        author->setFocus();
        typeText(author, QStringLiteral("Ada"));
        QTRY_COMPARE(said.size(), 1);
        QVERIFY(said.front().front().toString().contains(QStringLiteral("cannot be kept")));
        auto* status = f.window->findChild<QStatusBar*>();
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->currentMessage(), said.front().front().toString());
        QVERIFY(author->hasFocus());
        typeText(author, QStringLiteral(" Rook"));
        QTest::qWait(2500);  // past the next try, which fails again without a word
        QCOMPARE(said.size(), 1);
        QCOMPARE(author->text(), QStringLiteral("Ada Rook"));
        QVERIFY(QFile::remove(folder));
        QTRY_VERIFY_WITH_TIMEOUT(draftText(folder).contains(QStringLiteral("Ada Rook")), 5000);
        QCOMPARE(said.size(), 2);
        QVERIFY(said.back().front().toString().isEmpty());
        QVERIFY(!status->isVisible());
    }

    // A form too large for a draft is said not to be kept, and no draft the next start would
    // refuse is left behind; the earlier draft goes with it, as it no longer holds the form.
    void oversizedFormIsSaidNotKept()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("drafts"));
        DraftWindow f(folder);
        QSignalSpy said(f.window->draftKeeper(), &DraftKeeper::trouble);
        // In lines, as a long paste has them: one line of that size takes the box minutes to lay
        // out.
        std::string lines;
        while (lines.size() <= std::size_t(DraftKeeper::kMaxSize))
            lines += std::string(78, 'x') + "\r\n";
        f.window->form().setText("txtGenDescription", lines);
        f.window->draftKeeper()->saveNow();
        QCOMPARE(said.size(), 1);
        QVERIFY(said.front().front().toString().contains(
            QStringLiteral("larger than %1 MiB").arg(DraftKeeper::kMaxSize >> 20)));
        QVERIFY(draftsIn(folder).isEmpty());
    }

#ifdef Q_OS_UNIX
    // The settings with the recent-files list are the user's alone, also where an earlier
    // version left them readable by others.
    void settingsFileIsPrivate()
    {
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                                 QStringLiteral("Quillwright"), QStringLiteral("Quillwright"));
        const QString file = settings.fileName();
        const QString folder = QFileInfo(file).path();
        QDir(folder).removeRecursively();
        RecentFiles::add(QStringLiteral("/missions/a.txt"));
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(file), 0600u);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        RecentFiles::add(QStringLiteral("/missions/b.txt"));
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(file), 0600u);
        QCOMPARE(RecentFiles::list().size(), 2);
        QDir(folder).removeRecursively();
    }
#endif
};

QTEST_MAIN(DraftTest)
#include "draft_test.moc"
