// SPDX-License-Identifier: MIT
#include "quillwright/mission_open.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "quillwright/file_replace.h"

namespace quillwright {

ReadOutcome LoadMissionFile(std::string_view path)
{
    namespace fs = std::filesystem;
    const fs::path file = pathFromUtf8(path);
    const auto refused = [&](std::error_code code) {
        ReadOutcome out;
        out.error = Error{Step::Read, file, code};
        return out;
    };
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return refused(make_error_code(std::errc::is_a_directory));
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > kMaxMissionFileSize)
        return refused(Errc::TooLarge);
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return refused(std::error_code(errno ? errno : EIO, std::generic_category()));
    // Read at most one byte past the limit, whatever size the file claims.
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= kMaxMissionFileSize && in.read(buffer, sizeof buffer))
        bytes.append(buffer, sizeof buffer);
    if (bytes.size() <= kMaxMissionFileSize)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return refused(std::error_code(errno ? errno : EIO, std::generic_category()));
    return ReadMissionFile(bytes);
}

void ApplyMissionFile(MissionForm& form, const ReadOutcome& read,
                      const std::function<void(Field)>& chosen)
{
    if (!read.ok())
        return;
    const auto choose = [&](Field field, std::size_t index) {
        form.chooseItem(field, static_cast<std::int16_t>(index));
        if (chosen)
            chosen(field);
    };
    // A length or size other than "n/a" reaches the file only from an enabled box.
    const bool briefingBoxesTyped = read.value("txtPlaLength") != kNotApplicable ||
                                    read.value("txtPlaFileSize") != kNotApplicable;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field field = Field::at(i);
        if (field == Field("txtCreOutputFile"))
            continue;
        const std::string& value = read.value(field);
        if (field.kind() != FieldKind::DropDown) {
            form.setText(field, value);
            continue;
        }
        const std::vector<std::string>& items = form.control(field).items;
        const auto item = std::find(items.begin(), items.end(), value);
        const std::size_t yes = 1;
        if (field == Field("cboPlaBriefing") && briefingBoxesTyped && items.size() > yes &&
            items[yes] == kChoiceYes && value != kChoiceYes) {
            choose(field, yes);
            form.setText(field, value);
        } else if (item != items.end()) {
            choose(field, static_cast<std::size_t>(item - items.begin()));
        } else {
            form.setText(field, value);
        }
    }
}

}  // namespace quillwright
