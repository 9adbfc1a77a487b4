// SPDX-License-Identifier: MIT
#include "draft.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quillwright::window {

namespace {

// Seconds of quiet after a change before the draft is written: typing is not slowed by a
// write per key, and at most the last moment's keys are at risk.
constexpr int kSaveDelayMs = 700;
// After a failed write the draft is tried again this much later, without a word more.
constexpr int kRetryMs = 2000;
constexpr int kFormatVersion = 1;
const QString kPrefix = QStringLiteral("draft");
const QString kDraftSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kSetAsideSuffix = QStringLiteral(".json.unreadable");

// Every keeper alive, for the last write when the program is told to stop.
std::vector<DraftKeeper*>& keepers()
{
    static std::vector<DraftKeeper*> all;
    return all;
}

// Paths reach the system as they do everywhere else in the program: UTF-16 on Windows, the
// bytes Qt encodes a file name to elsewhere.
std::filesystem::path toPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::string toName(const QString& name) { return name.toStdString(); }

bool sameState(const ControlState& a, const ControlState& b)
{
    return a.text == b.text && a.enabled == b.enabled && a.listIndex == b.listIndex;
}

bool sameForm(const std::vector<ControlState>& a, const std::vector<ControlState>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameState);
}

// The two dates are the wizard's own: showing the General page sets them to today.
bool isOwnDate(Field field)
{
    return field == Field("txtGenDate") || field == Field("txtGenReleaseDate");
}

QByteArray toJson(const MissionForm& form)
{
    QJsonArray controls;
    for (const ControlState& state : form.controls()) {
        controls.append(QJsonObject{
            {QStringLiteral("name"), QString::fromStdString(state.name)},
            {QStringLiteral("text"), QString::fromStdString(state.text)},
            {QStringLiteral("enabled"), state.enabled},
            {QStringLiteral("listIndex"), state.listIndex},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("draft"), kFormatVersion},
                                     {QStringLiteral("controls"), controls}})
        .toJson(QJsonDocument::Compact);
}

// The controls a draft holds, or why it is not a draft this version reads.
std::optional<std::vector<ControlState>> fromJson(const QByteArray& bytes, const MissionForm& form,
                                                  QString& why)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    const QJsonObject draft = document.object();
    const QJsonValue version = draft.value(QStringLiteral("draft"));
    if (parsed.error != QJsonParseError::NoError || !document.isObject() || !version.isDouble()) {
        why = QObject::tr("it is not in the draft format");
        return std::nullopt;
    }
    if (version.toDouble() != kFormatVersion) {
        why = QObject::tr("it is in version %1 of the draft format, which this version cannot read")
                  .arg(version.toDouble());
        return std::nullopt;
    }
    std::vector<ControlState> controls = form.controls();
    const QJsonArray entries = draft.value(QStringLiteral("controls")).toArray();
    std::vector<bool> seen(controls.size(), false);
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const std::optional<Field> field =
            Field::find(entry.value(QStringLiteral("name")).toString().toStdString());
        const QJsonValue text = entry.value(QStringLiteral("text"));
        const QJsonValue enabled = entry.value(QStringLiteral("enabled"));
        const QJsonValue index = entry.value(QStringLiteral("listIndex"));
        const int items = field ? int(controls[field->index()].items.size()) : 0;
        const int chosen = index.toInt(-2);
        if (!field || seen[field->index()] || !text.isString() || !enabled.isBool() ||
            !index.isDouble() || (chosen != -1 && (chosen < 0 || chosen >= items))) {
            why = QObject::tr("it is not in the draft format");
            return std::nullopt;
        }
        seen[field->index()] = true;
        ControlState& state = controls[field->index()];
        state.text = text.toString().toStdString();
        state.enabled = enabled.toBool();
        state.listIndex = static_cast<std::int16_t>(index.toInt());
    }
    if (std::count(seen.begin(), seen.end(), true) != std::ptrdiff_t(controls.size())) {
        why = QObject::tr("it is not in the draft format");
        return std::nullopt;
    }
    return controls;
}

QString refusal(const Error& error)
{
    if (error.code == Errc::NotRegularFile)
        return QObject::tr("it is not a regular file");
    if (error.code == Errc::OtherOwner)
        return QObject::tr("it belongs to another user");
    if (error.code == Errc::TooLarge)
        return QObject::tr("it is larger than %1 MiB").arg(DraftKeeper::kMaxSize >> 20);
    if (error.code == std::errc::too_many_symbolic_link_levels)
        return QObject::tr("it is a symbolic link");
    return QString::fromStdString(error.code.message());
}

// The drop-downs whose choice enables other boxes, and one box each follows.
struct Follower {
    Field dropDown;
    Field box;
};
constexpr Follower kFollowers[] = {
    {"cboPlaDifficulty", "txtPlaDiffInfo"},
    {"cboPlaBriefing", "txtPlaFileSize"},
};

}  // namespace

DraftKeeper::DraftKeeper(MissionForm& form, QString folder, QObject* parent)
    : QObject(parent), m_form(form), m_folderPath(std::move(folder)), m_baseline(form.controls())
{
    keepers().push_back(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DraftKeeper::saveNow);
    // The form outlives the keeper, and its listeners cannot be removed: the keeper's own
    // lifetime is checked through a guard object it owns.
    m_form.addListener([guard = QPointer<QTimer>(&m_timer), this](const ControlState&) {
        if (guard)
            changed();
    });
    // The desktop asks every program to keep its work before the session ends.
    if (auto* desktop = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(desktop, &QGuiApplication::commitDataRequest, this, &DraftKeeper::saveNow);
}

DraftKeeper::~DraftKeeper()
{
    std::erase(keepers(), this);
    // The window that listens may be half gone: a last failure goes unsaid.
    blockSignals(true);
    if (m_timer.isActive() || m_failing)
        saveNow();
    // Let go: the lock file goes first, so that whoever locks it next holds the file that
    // stays, and the draft waits for the next start.
    if (m_lock && m_folder) {
        m_folder->remove(toName(m_stem + kLockSuffix));
        m_lock.reset();
    }
}

QString DraftKeeper::defaultFolder()
{
    // Where drafts have always been kept: the folder Qt names after the program's file while
    // the application has no name of its own. Now that it has, Qt's application data folder
    // would be another.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quillwright"));
}

void DraftKeeper::changed()
{
    // Counted from the first change not yet kept, so that steady typing is kept too.
    if (!m_quiet && !m_timer.isActive())
        m_timer.start(m_failing ? kRetryMs : kSaveDelayMs);
}

bool DraftKeeper::hasChanges() const
{
    const std::vector<ControlState>& now = m_form.controls();
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (isOwnDate(Field::at(i)))
            continue;
        if (!sameState(now[i], m_baseline[i]))
            return true;
    }
    return false;
}

bool DraftKeeper::openFolder()
{
    if (m_folder && m_folder->ok())
        return true;
    m_folder.emplace(PrivateFolder::open(toPath(m_folderPath), Step::UseFolder));
    if (m_folder->ok())
        return true;
    failed(QString::fromStdString(describe(*m_folder->error())));
    return false;
}

// This window's draft is named when it first needs one, and locked for as long as it lives.
bool DraftKeeper::ownDraft()
{
    if (m_lock)
        return true;
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(kPrefix)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QCoreApplication::applicationPid());
    m_lock = m_folder->tryLock(toName(stem + kLockSuffix));
    if (!m_lock) {
        failed(tr("Could not lock \"%1\".")
                   .arg(QDir::toNativeSeparators(QDir(m_folderPath).filePath(stem + kLockSuffix))));
        return false;
    }
    m_stem = stem;
    return true;
}

void DraftKeeper::failed(const QString& sentence)
{
    if (!m_failing) {
        m_failing = true;
        emit trouble(tr("What is typed cannot be kept as a draft (it will be tried again): %1")
                         .arg(sentence));
    }
    m_timer.start(kRetryMs);
}

void DraftKeeper::saveNow()
{
    m_timer.stop();
    if (!hasChanges()) {
        if (!m_stem.isEmpty() && m_folder)
            m_folder->remove(toName(m_stem + kDraftSuffix));
        return;
    }
    if (!openFolder() || !ownDraft())
        return;
    const QByteArray bytes = toJson(m_form);
    // Never kept where the next start would refuse it.
    if (bytes.size() > kMaxSize) {
        failed(tr("The form is larger than %1 MiB.").arg(kMaxSize >> 20));
        return;
    }
    if (const std::optional<Error> error = m_folder->write(
            toName(m_stem + kDraftSuffix), std::string_view(bytes.constData(), bytes.size()))) {
        // The folder may have gone from under the keeper: opened afresh next time.
        m_folder.reset();
        m_lock.reset();
        m_stem.clear();
        failed(QString::fromStdString(describe(*error)));
        return;
    }
    if (m_failing) {
        m_failing = false;
        emit trouble(QString());
    }
}

std::vector<LeftDraft> DraftKeeper::leftBehind(QStringList& setAside)
{
    std::vector<LeftDraft> found;
    // Nothing is made or tightened for a look: a folder that is not there holds no drafts.
    if (!QFileInfo(m_folderPath).isDir())
        return found;
    if (!m_folder || !m_folder->ok())
        m_folder.emplace(PrivateFolder::open(toPath(m_folderPath), Step::UseFolder));
    if (!m_folder->ok())
        return found;  // said at the first write, when the draft cannot be kept there
    for (const std::string& entry : m_folder->names()) {
        const QString name = QString::fromStdString(entry);
        if (!name.startsWith(kPrefix) || !name.endsWith(kDraftSuffix))
            continue;
        const QString stem = name.chopped(kDraftSuffix.size());
        if (stem == m_stem)
            continue;
        std::optional<PrivateFolder::Lock> lock = m_folder->tryLock(toName(stem + kLockSuffix));
        if (!lock)
            continue;  // its window is still open
        const PrivateFolder::Contents contents = m_folder->read(entry, std::size_t(kMaxSize));
        QString why;
        std::optional<std::vector<ControlState>> controls;
        if (contents.error && contents.error->code == std::errc::no_such_file_or_directory) {
            m_folder->remove(toName(stem + kLockSuffix));
            continue;  // taken care of meanwhile
        }
        if (contents.error)
            why = refusal(*contents.error);
        else
            controls = fromJson(
                QByteArray::fromRawData(contents.bytes.data(), qsizetype(contents.bytes.size())),
                m_form, why);
        if (!controls) {
            const QString aside = stem + kSetAsideSuffix;
            m_folder->rename(entry, toName(aside));
            m_folder->remove(toName(stem + kLockSuffix));
            setAside << tr("A kept draft could not be read (%1) and was set aside as \"%2\".")
                            .arg(why, QDir::toNativeSeparators(QDir(m_folderPath).filePath(aside)));
            continue;
        }
        found.push_back(LeftDraft{stem, QDateTime::fromSecsSinceEpoch(contents.modified),
                                  std::move(*controls), std::move(lock)});
    }
    std::stable_sort(found.begin(), found.end(), [](const LeftDraft& a, const LeftDraft& b) {
        return a.when != b.when ? a.when > b.when : a.stem > b.stem;
    });
    return found;
}

// Through the operations a user's actions use, as Open puts a file's values in: a box's text
// is typed; a drop-down whose dependants are enabled was last chosen "Yes" from its list
// (its handler runs, as for a pick), otherwise "No"; then each drop-down shows its own choice
// or typed text, as typing an item's text or free text into its edit part does.
void DraftKeeper::restore(LeftDraft draft)
{
    m_quiet = true;
    for (const Follower& follower : kFollowers) {
        m_form.chooseItem(follower.dropDown, draft.controls[follower.box.index()].enabled
                                                 ? std::int16_t(1)
                                                 : std::int16_t(0));
        followChoice(m_form, follower.dropDown);
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field field = Field::at(i);
        const ControlState& state = draft.controls[i];
        if (field.kind() == FieldKind::DropDown && state.listIndex >= 0)
            m_form.chooseItem(field, state.listIndex);
        m_form.setText(field, state.text);
    }
    m_quiet = false;
    // The restored draft becomes this window's own, and the form's changes are its changes.
    if (m_lock && m_folder) {
        m_folder->remove(toName(m_stem + kDraftSuffix));
        m_folder->remove(toName(m_stem + kLockSuffix));
    }
    m_stem = draft.stem;
    m_lock = std::move(draft.lock);
    // A state no sequence of a user's actions reaches is kept as the form now holds it.
    if (!sameForm(m_form.controls(), draft.controls))
        saveNow();
}

void DraftKeeper::discard(LeftDraft draft)
{
    if (!m_folder)
        return;
    m_folder->remove(toName(draft.stem + kDraftSuffix));
    m_folder->remove(toName(draft.stem + kLockSuffix));
}

void DraftKeeper::settle()
{
    m_timer.stop();
    m_baseline = m_form.controls();
    if (!m_stem.isEmpty() && m_folder)
        m_folder->remove(toName(m_stem + kDraftSuffix));
    if (m_failing) {
        m_failing = false;
        emit trouble(QString());
    }
}

#ifdef Q_OS_UNIX
namespace {
int g_stopPipe[2] = {-1, -1};

void noteStop(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_stopPipe[1], &byte, 1);
}
}  // namespace

void saveDraftsWhenTheSessionEnds()
{
    if (g_stopPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0)
        return;
    // The signal only wakes the event loop, which writes every pending draft and ends the
    // program at once, also from inside a question (ending the event loop would end only the
    // question's).
    auto* notifier =
        new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char signal = 0;
        [[maybe_unused]] const auto got = ::read(g_stopPipe[0], &signal, 1);
        for (DraftKeeper* keeper : keepers())
            keeper->saveNow();
        ::_exit(128 + signal);
    });
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
#else
void saveDraftsWhenTheSessionEnds() {}
#endif

}  // namespace quillwright::window
