// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "gui_support.h"
#include "quillwright/cp1252.h"

using namespace quillwright;
using namespace quillwright::window;
using namespace quillwright::window::test;

namespace {

QByteArray golden()
{
    return readFile(QStringLiteral(QUILLWRIGHT_TEST_DATA "/startup_jun_12_1999.txt"));
}

// The start-up file as UTF-8 with its mark, an author Windows-1252 cannot write.
QByteArray japaneseAuthor()
{
    const QByteArray bytes = golden();
    QByteArray utf8 = QByteArray::fromStdString(
        fromCp1252(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    utf8.replace("Author                  : Not Entered",
                 QStringLiteral("Author                  : 日本の作者").toUtf8());
    return "\xEF\xBB\xBF" + utf8;
}

// The same text as an editor may leave it: UTF-8 without the mark, or UTF-16 with one.
QByteArray withoutMark(const QByteArray& marked) { return marked.mid(3); }

QByteArray utf16(const QByteArray& marked, bool bigEndian)
{
    const QString text = QString::fromUtf8(marked.mid(3));
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Runs `run` once, when `watched` is first sent an event of `type`, before the event is handled.
class OnFirstEvent : public QObject {
public:
    OnFirstEvent(QObject* watched, QEvent::Type type, std::function<void()> run)
        : m_type(type), m_run(std::move(run))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && m_run)
            std::exchange(m_run, {})();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_run;
};

}  // namespace

class SavingDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initApplicationLook(); }

    // How the file at the opened path is disturbed after Open, what the question says, and
    // which file must keep its bytes until the user says "Replace".
    void questionKeepsTheFileUntilAnswered_data()
    {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QString>("disturb");
        QTest::addColumn<QString>("question");
        QTest::newRow("path swapped for a link to a private file")
            << golden() << QStringLiteral("link") << QStringLiteral("now leads to another file");
        QTest::newRow("file changed by another program")
            << golden() << QStringLiteral("change")
            << QStringLiteral("has changed on disk since it was opened");
        QTest::newRow("UTF-8 file with characters Windows-1252 lacks")
            << japaneseAuthor() << QString() << QStringLiteral("holds characters that the new");
        QTest::newRow("UTF-8 file without the mark, with characters Windows-1252 lacks")
            << withoutMark(japaneseAuthor()) << QString()
            << QStringLiteral("holds characters that the new");
        QTest::newRow("UTF-16 little-endian file with characters Windows-1252 lacks")
            << utf16(japaneseAuthor(), false) << QString()
            << QStringLiteral("holds characters that the new");
        QTest::newRow("UTF-16 big-endian file with characters Windows-1252 lacks")
            << utf16(japaneseAuthor(), true) << QString()
            << QStringLiteral("holds characters that the new");
    }

    void questionKeepsTheFileUntilAnswered()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, disturb);
        QFETCH(QString, question);
#ifdef Q_OS_WIN
        if (disturb == QStringLiteral("link"))
            QSKIP("QFile::link makes a shortcut on Windows, not a symbolic link");
#endif
        WindowFixture f;
        const QString path = f.path(QStringLiteral("mission.txt"));
        const QString secret = f.path(QStringLiteral("authorized_keys"));
        writeFile(path, opened);
        writeFile(secret, "ssh-ed25519 mine\n");
        QVERIFY(f.window->openFile(path));
        if (disturb == QStringLiteral("link")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(secret, path));
        } else if (disturb == QStringLiteral("change")) {
            writeFile(path, opened + "a line added elsewhere\r\n");
        }
        const QString watched = disturb == QStringLiteral("link") ? secret : path;
        const QByteArray before = readFile(watched);
        f.showPage(4);
        const auto click = [&] { QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton); };

        // The default answer, Return, keeps the file as it is.
        QStringList texts = answerQuestions(QString(), click).texts;
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].contains(question), qPrintable(texts[0]));
        QCOMPARE(readFile(watched), before);

        // "Replace" writes it with eyes open; nothing further is asked or told.
        texts = answerQuestions(QStringLiteral("&Replace"), click).texts;
        QCOMPARE(texts.size(), 1);
        QVERIFY(readFile(watched).startsWith(golden().left(100)));
        QVERIFY(readFile(watched) != before);

        // What was written is now known and holds no such characters: Create File again asks
        // nothing (the form's Japanese author still earns the after-the-fact note).
        texts = answerQuestions(QString(), click).texts;
        QVERIFY2(texts.filter(question).isEmpty(), qPrintable(texts.join('|')));
        QCOMPARE(texts.size(), disturb.isEmpty() ? 1 : 0);
    }

#ifndef Q_OS_WIN
    // While the first question is up, the path is turned to a link to a private file: the
    // "Replace" given for the first file asks again, about the link, and the private file
    // keeps its bytes until that second question is answered.
    void answerCoversOnlyTheFileAskedAbout()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("mission.txt"));
        const QString secret = f.path(QStringLiteral("notes.txt"));
        writeFile(path, golden());
        writeFile(secret, "private notes\n");
        QVERIFY(f.window->openFile(path));
        writeFile(path, golden() + "a line added elsewhere\r\n");
        f.showPage(4);

        QStringList texts;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            if (texts.size() == 1) {
                QFile::remove(path);
                QFile::link(secret, path);
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QStringLiteral("&Replace"))
                        button->click();
                }
            } else {
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        timer.start();
        QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton);
        timer.stop();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains(QStringLiteral("has changed on disk since it was opened")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QStringLiteral("now leads to another file than the one you "
                                                  "were just asked about")),
                 qPrintable(texts[1]));
        QCOMPARE(readFile(secret), QByteArray("private notes\n"));
    }
#endif

#ifdef Q_OS_UNIX
    // Right after the write, before the preview reads the path again, another user in a shared
    // folder renames something of their own over the file: the preview neither waits on it nor
    // shows it as what the file looks like.
    void previewShowsOnlyTheFileWritten_data()
    {
        QTest::addColumn<QString>("swapped");
        QTest::newRow("nothing swapped") << QString();
        QTest::newRow("a FIFO with a writer waiting") << QStringLiteral("fifo");
        QTest::newRow("another file") << QStringLiteral("file");
    }

    void previewShowsOnlyTheFileWritten()
    {
        QFETCH(QString, swapped);
        // The writer may find the FIFO opened and closed again by the time it writes.
        std::signal(SIGPIPE, SIG_IGN);
        WindowFixture f;
        const QString path = f.path(QStringLiteral("mission.txt"));
        const QByteArray target = QFile::encodeName(path);
        const QByteArray spare = QFile::encodeName(f.path(QStringLiteral("theirs")));
        const QByteArray theirs = "Author                  : Someone else\r\n";
        if (swapped == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(spare.constData(), 0666), 0);
        else if (swapped == QStringLiteral("file"))
            writeFile(f.path(QStringLiteral("theirs")), theirs);
        f.window->form().setText("txtCreOutputFile", path.toStdString());

        // The caption names the file once it is written, before the preview is filled.
        std::atomic<bool> inPlace = false;
        std::atomic<bool> done = false;
        const OnFirstEvent swap(f.window.get(), QEvent::WindowTitleChange, [&] {
            if (!swapped.isEmpty())
                inPlace = ::rename(spare.constData(), target.constData()) == 0;
        });
        std::thread writer([&] {
            while (!done) {
                if (inPlace && swapped == QStringLiteral("fifo")) {
                    // Succeeds only once someone opens the FIFO to read.
                    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        [[maybe_unused]] const auto n = ::write(fd, theirs.data(), theirs.size());
                        ::close(fd);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QElapsedTimer clock;
        clock.start();
        const CaughtMessage caught = answerMessages([&] { f.window->cmdCreateFile_Click(); });
        const qint64 took = clock.elapsed();
        done = true;
        writer.join();

        QCOMPARE(caught.count, 0);
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        const QString shown = f.widget<QTextEdit>("rtfOutputFile")->toPlainText();
        if (swapped.isEmpty()) {
            const QByteArray written = readFile(path);
            QCOMPARE(shown, QString::fromStdString(
                                fromCp1252(std::string_view(
                                    written.constData(), static_cast<std::size_t>(written.size()))))
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        } else {
            QVERIFY(inPlace);
            QCOMPARE(shown, QString());
        }
    }
#endif

    void unchangedOpenedFileIsReplacedWithoutAQuestion()
    {
        WindowFixture f;
        const QString path = f.path(QStringLiteral("mission.txt"));
        writeFile(path, golden());
        QVERIFY(f.window->openFile(path));
        f.showPage(4);
        const QStringList texts = answerQuestions(QString(), [&] {
                                      QTest::mouseClick(f.widget("cmdCreateFile"), Qt::LeftButton);
                                  }).texts;
        QCOMPARE(texts, QStringList());
        QCOMPARE(readFile(path), golden());
    }
};

QTEST_MAIN(SavingDialogsTest)
#include "saving_dialogs_test.moc"
