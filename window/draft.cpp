// SPDX-License-Identifier: MIT
#include "draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace quillwright::window {

namespace {

// Seconds of quiet after a change before the draft is written: typing is not slowed by a
// write per key, and at most the last moment's keys are at risk.
constexpr int kSaveDelayMs = 700;

bool sameValues(const std::vector<ControlState>& a, const std::vector<ControlState>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].enabled != b[i].enabled ||
            a[i].listIndex != b[i].listIndex)
            return false;
    }
    return true;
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
    return QJsonDocument(
               QJsonObject{{QStringLiteral("draft"), 1}, {QStringLiteral("controls"), controls}})
        .toJson();
}

}  // namespace

DraftKeeper::DraftKeeper(MissionForm& form, QString path, QObject* parent)
    : QObject(parent), m_form(form), m_path(std::move(path)), m_baseline(form.controls())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSaveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &DraftKeeper::saveNow);
    // The form outlives the keeper, and its listeners cannot be removed: the keeper's own
    // lifetime is checked through a guard object it owns.
    m_form.addListener([guard = QPointer<QTimer>(&m_timer), this](const ControlState&) {
        if (guard)
            changed();
    });
}

QString DraftKeeper::defaultPath()
{
    // Where drafts have always been kept: the folder Qt names after the program's file while
    // the application has no name of its own. Now that it has, Qt's application data folder
    // would be another.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quillwright/draft.json"));
}

bool DraftKeeper::hasDraft() const { return QFileInfo::exists(m_path); }

void DraftKeeper::changed()
{
    if (!m_quiet)
        m_timer.start();
}

void DraftKeeper::saveNow()
{
    m_timer.stop();
    if (sameValues(m_form.controls(), m_baseline)) {
        QFile::remove(m_path);
        return;
    }
    const QFileInfo target(m_path);
    QDir().mkpath(target.absolutePath());
    QFile::setPermissions(target.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Written beside the draft and renamed over it, so a draft is always whole; created
    // readable by the user alone.
    const QString partial = m_path + QStringLiteral(".new");
    QFile::remove(partial);
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
        return;
    const QByteArray bytes = toJson(m_form);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(partial.toStdString(), m_path.toStdString(), error);
    if (!written || error)
        QFile::remove(partial);
}

bool DraftKeeper::restore()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject draft = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (draft.value(QStringLiteral("draft")).toInt() != 1)
        return false;
    m_quiet = true;
    for (const QJsonValue& value : draft.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject control = value.toObject();
        const std::optional<Field> field =
            Field::find(control.value(QStringLiteral("name")).toString().toStdString());
        if (!field)
            continue;
        const int index = control.value(QStringLiteral("listIndex")).toInt(-1);
        if (index >= -1 && index < int(m_form.control(*field).items.size()))
            m_form.chooseItem(*field, static_cast<std::int16_t>(index));
        m_form.setText(*field, control.value(QStringLiteral("text")).toString().toStdString());
        m_form.setEnabled(*field, control.value(QStringLiteral("enabled")).toBool(true));
    }
    m_quiet = false;
    QFile::remove(m_path);
    return true;
}

void DraftKeeper::settle()
{
    m_timer.stop();
    m_baseline = m_form.controls();
    QFile::remove(m_path);
}

void DraftKeeper::discard()
{
    m_timer.stop();
    QFile::remove(m_path);
}

}  // namespace quillwright::window
