// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "design_style.h"
#include "form1.h"

namespace quillwright::window::test {

// The recent-files list a test program's Create File and Open fill, in a folder of that program's
// own: the test of that list runs beside it and must see only its own files. Made after the
// application, as a test object is.
class OwnSettings {
public:
    OwnSettings()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A fresh main window with its scratch file in a folder of the test's own.
struct WindowFixture {
    QTemporaryDir folder;
    std::unique_ptr<Form1> window;

    WindowFixture()
        : window(std::make_unique<Form1>(
              ScratchFile(folder.filePath(QStringLiteral("ya.qvx")).toStdString())))
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("main window did not become active");
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    template <typename T = QWidget>
    T* widget(std::string_view name) const
    {
        return qobject_cast<T*>(window->control(name));
    }
    QTabWidget* tabs() const { return widget<QTabWidget>("TabStrip1"); }
    void showPage(int index) const { tabs()->setCurrentIndex(index); }
};

// What a message box said before the catcher pressed its OK button.
struct CaughtMessage {
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Answers the next modal message boxes while `action` runs, recording what they said.
template <typename Action>
CaughtMessage answerMessages(Action action)
{
    CaughtMessage caught;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&caught] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++caught.count;
        caught.title = box->windowTitle();
        caught.text = box->text();
        caught.icon = box->icon();
        caught.buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    timer.start();
    action();
    return caught;
}

// Types `text` as key presses; characters beyond ASCII arrive as key events carrying the text,
// as an input method delivers them.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The program's look; and settings kept where tests keep them, not with the user's own.
inline void initApplicationLook()
{
    QStandardPaths::setTestModeEnabled(true);
    applyDesignLook(*qApp);
}

// A dark desktop theme, as a user's colour scheme would hand it to the application.
inline QPalette darkPalette()
{
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(150));
    palette.setColor(QPalette::Dark, window.darker(200));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    return palette;
}

// The application palette for as long as it lives, polished by the application's style as Qt
// polishes every palette a desktop theme hands over.
struct PaletteScope {
    QPalette saved = QApplication::palette();
    explicit PaletteScope(QPalette palette)
    {
        QApplication::style()->polish(palette);
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(saved); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;
};

// Every message box shown while `action` ran, and the last one's title and default button.
struct Asked {
    int count = 0;
    QStringList texts;
    QString title;
    QString defaultButton;
};

// Answers every message box while `action` runs: a box with the button whose text is `press`
// with that button; otherwise a box with OK with OK, and any other with Enter (its default).
inline Asked answerQuestions(const QString& press, const std::function<void()>& action)
{
    Asked asked;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++asked.count;
        asked.texts << box->text();
        asked.title = box->windowTitle();
        asked.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) {
            if (!press.isEmpty() && button->text() == press) {
                button->click();
                return;
            }
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start();
    action();
    return asked;
}

}  // namespace quillwright::window::test
