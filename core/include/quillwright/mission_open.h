// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

#include "quillwright/mission_form.h"
#include "quillwright/mission_reader.h"

namespace quillwright {

// Reads the file at `path` (UTF-8). A folder, a FIFO, a device or a socket, an unreadable file,
// or one larger than kMaxMissionFileSize is refused, at once, with an error that names the path.
ReadOutcome loadMissionFile(std::string_view path);

// Puts what was read into the form through the operations a user's actions use: texts are
// typed; a drop-down whose text is one of its list items is chosen from the list, and
// `chosen` runs after each choice (the window runs that drop-down's handler there). Where the
// briefing length or size holds a text of its own, the briefing box is first chosen "Yes" so
// the two boxes are enabled and write that text back. txtCreOutputFile is left alone.
void applyMissionFile(MissionForm& form, const ReadOutcome& read,
                      const std::function<void(Field)>& chosen = {});

}  // namespace quillwright
