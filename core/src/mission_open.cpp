// SPDX-License-Identifier: MIT
#include "quillwright/mission_open.h"

#include <algorithm>
#include <filesystem>

#include "quillwright/paths.h"
#include "quillwright/start_texts.h"
#include "read_file.h"

namespace quillwright {

// The size limit is checked against the file that was opened. A read error is wrapped as a Read
// step, and the identity is kept only when parsing succeeds.
ReadOutcome loadMissionFile(std::string_view path)
{
    const std::filesystem::path file = pathFromUtf8(path);
    const reading::FileBytes read = reading::readRegularFile(file, kMaxMissionFileSize);
    if (read.error) {
        ReadOutcome out;
        out.error = Error{Step::Read, file, read.error};
        // Refused on what the opened file said of its size; asked again only for the message.
        std::error_code ignored;
        // The detail is added only when the size can be read again; otherwise the error goes out
        // without it.
        if (read.error == Errc::TooLarge) {
            if (const auto size = std::filesystem::file_size(file, ignored); !ignored)
                out.error->detail = bytesText(static_cast<std::size_t>(size));
        }
        return out;
    }
    ReadOutcome out = readMissionFile(read.bytes);
    if (out.ok())
        out.identity = read.identity;
    return out;
}

// Nothing happens for a failed read. The output path box is skipped, so loading never changes
// where the next save goes.
void applyMissionFile(MissionForm& form, const ReadOutcome& read,
                      const std::function<void(Field)>& chosen)
{
    if (!read.ok())
        return;
    // The callback is told of each drop-down just after its choice is made, before later fields
    // are set.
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
        // A length or size other than "n/a" shows the boxes were enabled when saved, so briefing
        // must have been "Yes". "Yes" is chosen to keep them enabled, and then the box shows the
        // read value.
        if (field == Field("cboPlaBriefing") && briefingBoxesTyped && items.size() > yes &&
            items[yes] == kChoiceYes && value != kChoiceYes) {
            choose(field, yes);
            form.setText(field, value);
        } else if (item != items.end()) {
            choose(field, static_cast<std::size_t>(item - items.begin()));
        } else {
            // A value matching no item is shown as text, and the current list choice is left as it
            // was.
            form.setText(field, value);
        }
    }
}

}  // namespace quillwright
