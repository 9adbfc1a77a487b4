// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillwright/error.h"
#include "quillwright/fields.h"
#include "quillwright/mission_form.h"
#include "quillwright/paragraph_wrap.h"

namespace quillwright {

// No mission information file comes near this size; anything larger is refused unread.
inline constexpr std::size_t kMaxMissionFileSize = std::size_t{64} << 20;

struct ReadOutcome {
    // Empty when the file was read; otherwise why not, with the line where there is one.
    std::optional<Error> error;
    // Every control's text as the file gives it (UTF-8, line breaks as CR LF), in registry
    // order; txtCreOutputFile is not in the file and stays empty.
    std::array<std::string, kFieldCount> values;

    bool ok() const { return !error; }
    const std::string& value(Field field) const { return values[field.index()]; }
};

// Reads the bytes of a mission information file: Windows-1252, or UTF-8 after a UTF-8
// byte-order mark; lines ended by CR LF or LF. All or nothing: on a refusal no value is set.
ReadOutcome ReadMissionFile(std::string_view bytes);

// Reads the file at `path` (UTF-8). A folder, an unreadable file, an empty one or one larger
// than kMaxMissionFileSize is refused with an error that names the path.
ReadOutcome LoadMissionFile(std::string_view path);

// Puts what was read into the form through the operations a user's actions use: texts are
// typed; a drop-down whose text is one of its list items is chosen from the list, and
// `chosen` runs after each choice (the window runs that drop-down's handler there). Where the
// briefing length or size holds a text of its own, the briefing box is first chosen "Yes" so
// the two boxes are enabled and write that text back. txtCreOutputFile is left alone.
void ApplyMissionFile(MissionForm& form, const ReadOutcome& read,
                      const std::function<void(Field)>& chosen = {});

// A text that WriteWrappedParagraph writes as `lines` (Windows-1252, without line ends; the
// continuation prefix already taken off). Among the texts that do, the one with the fewest
// spaces and line breaks added. Lines the wrapper cannot have written (a file edited by hand)
// are joined with a space where they do not end with one.
std::string ReadWrappedParagraph(std::span<const std::string_view> lines, FlushTest test);

}  // namespace quillwright
