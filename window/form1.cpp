// SPDX-License-Identifier: MIT
#include "form1.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "about_box.h"
#include "accessibility.h"
#include "app_icon.h"
#include "binding.h"
#include "design_style.h"
#include "placement.h"
#include "quillwright/build_info.h"

namespace quillwright::window {

namespace {

// The client area below the menu bar, and the tab strip that runs past its edges.
constexpr int kClientWidth = 9810;
constexpr int kClientHeight = 8175;
constexpr int kTabStripTop = 120;
constexpr int kTabStripWidth = 10335;
constexpr int kTabStripHeight = 8415;

}  // namespace

Form1::Form1(ScratchFile scratch, QWidget* parent)
    : QMainWindow(parent), m_scratch(std::move(scratch))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(build::kAppName.data(), qsizetype(build::kAppName.size())));
    setWindowIcon(applicationIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildMenus();
    buildClientArea();
    setAcceptDrops(true);

    m_form.addListener([this](const ControlState& state) {
        if (QWidget* widget = control(state.name))
            showState(widget, state);
    });
    connectControls();
    Form_Load();
    rememberFileTexts();

    keepDesignFont(this);
    setFixedSize(sizeHint());
    if (const QScreen* screen = this->screen())
        scrollIfTooLarge(this, screen->availableGeometry());
    centreOnScreen(this);
    control("txtGenDate")->setFocus();
}

Form1::~Form1() { delete m_about; }

void Form1::connectControls()
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field field = Field::at(i);
        QWidget* widget = control(field.name());
        showState(widget, m_form.control(field));
        connectEdits(widget, field, m_form, &m_formLinks);
        acceptFileDrops(widget);
    }
    // Connected after the binding, so the form already holds the choice when a handler runs.
    for (const ChoiceHandler& choice : kChoiceHandlers) {
        connect(qobject_cast<QComboBox*>(control(choice.field.name())), &QComboBox::activated,
                &m_formLinks, [this, run = choice.run] { (this->*run)(); });
    }
}

QWidget* Form1::control(std::string_view name) const
{
    if (name == "TabStrip1")
        return m_tabStrip;
    const auto it = m_pages.controls.find(name);
    return it == m_pages.controls.end() ? nullptr : it->second;
}

void Form1::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* open = file->addAction(tr("&Open..."));
    open->setObjectName(QStringLiteral("mnuOpen"));
    connect(open, &QAction::triggered, this, &Form1::mnuOpen_Click);
    QAction* exit = file->addAction(tr("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &Form1::mnuExit_Click);
    addDesktopMenus(file, exit);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* about = help->addAction(tr("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, &Form1::mnuAbout_Click);
}

void Form1::buildClientArea()
{
    auto* client = new QWidget(this);
    client->setFixedSize(twipsToPixels(0, 0, kClientWidth, kClientHeight).size());
    setCentralWidget(client);

    // The strip only draws the tabs and their panel; the pages are frames stacked over it.
    m_tabStrip = new QTabWidget(client);
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setGeometry(twipsToPixels(0, kTabStripTop, kTabStripWidth, kTabStripHeight));
    for (const PageTable& page : pageTables()) {
        m_tabStrip->addTab(new QWidget(m_tabStrip), toQString(page.tabCaption));
    }
    // currentChanged covers mouse and arrow keys; a click on the tab already selected only
    // shows as tabBarClicked.
    connect(m_tabStrip, &QTabWidget::currentChanged, this, &Form1::TabStrip1_Click);
    connect(m_tabStrip, &QTabWidget::currentChanged, this,
            [this] { announcePageChange(m_tabStrip->tabBar()); });
    connect(m_tabStrip, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == m_tabStrip->currentIndex())
            TabStrip1_Click();
    });

    m_pages = buildPages(client);
    m_preview = qobject_cast<QTextEdit*>(control("rtfOutputFile"));
    connect(qobject_cast<QPushButton*>(control("cmdCreateFile")), &QPushButton::clicked, this,
            &Form1::cmdCreateFile_Click);
    connect(qobject_cast<QPushButton*>(control("cmdExit")), &QPushButton::clicked, this,
            &Form1::cmdExit_Click);
    setFocusOrder();
    addPageKeys();
}

// The keys that turn the pages of a tabbed dialog from anywhere in it. They choose the tab
// as a click does, so TabStrip1_Click runs as for a click, and leave the focus on the strip
// as a click does: the next Tab goes into the page.
void Form1::addPageKeys()
{
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        // One sequence only: X and Wayland offer the keys Shift+Tab makes as both Ctrl+Shift+Tab
        // and Ctrl+Backtab, so a second shortcut for either would make the key ambiguous.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [key, step] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { stepPage(step); });
    }
}

void Form1::stepPage(int step)
{
    const int count = m_tabStrip->count();
    m_tabStrip->tabBar()->setFocus(Qt::TabFocusReason);
    m_tabStrip->setCurrentIndex((m_tabStrip->currentIndex() + step + count) % count);
}

// One chain for the whole window: hidden and disabled widgets drop out of it, so each page
// sees its own inputs and the tab strip, wrapping round.
void Form1::setFocusOrder()
{
    std::vector<QWidget*> chain = m_pages.focusOrder.front();
    chain.push_back(m_tabStrip);
    for (std::size_t page = 1; page < m_pages.focusOrder.size(); ++page)
        chain.insert(chain.end(), m_pages.focusOrder[page].begin(), m_pages.focusOrder[page].end());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

QString Form1::todayText()
{
    return QLocale().toString(QDate::currentDate(), QStringLiteral("MMM d, yyyy"));
}

void Form1::HideFrames()
{
    for (QGroupBox* frame : m_pages.frames)
        frame->setVisible(false);
}

void Form1::showFrame(int index)
{
    HideFrames();
    m_pages.frames.at(static_cast<std::size_t>(index))->setVisible(true);
}

void Form1::ShowGeneral()
{
    showFrame(0);
    const std::string today = todayText().toStdString();
    m_form.setText("txtGenDate", today);
    m_form.setText("txtGenReleaseDate", today);
}

void Form1::ShowPlaying() { showFrame(1); }
void Form1::ShowLoading() { showFrame(2); }
void Form1::ShowCopyright() { showFrame(3); }
void Form1::ShowCreate() { showFrame(4); }

void Form1::TabStrip1_Click()
{
    switch (m_tabStrip->currentIndex() + 1) {
    case 1: ShowGeneral(); break;
    case 2: ShowPlaying(); break;
    case 3: ShowLoading(); break;
    case 4: ShowCopyright(); break;
    case 5: ShowCreate(); break;
    default: break;
    }
}

void Form1::Form_Load()
{
    HideFrames();
    ShowGeneral();
    fillListsAndDefaults(m_form);
}

}  // namespace quillwright::window
