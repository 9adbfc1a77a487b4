// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillwright/error.h"
#include "quillwright/fields.h"
#include "quillwright/file_identity.h"
#include "quillwright/file_size_limit.h"
#include "quillwright/mission_form.h"

namespace quillwright {

struct ReadOutcome {
    // Empty when the file was read; otherwise why not, with the line where there is one.
    std::optional<Error> error;
    // Every control's text as the file gives it (UTF-8, line breaks as CR LF), in registry
    // order; txtCreOutputFile is not in the file and stays empty.
    std::array<std::string, kFieldCount> values;
    // loadMissionFile's: the very file it read, taken from the descriptor it read through, so
    // that a file swapped in at the path afterwards is not taken for it.
    std::optional<FileIdentity> identity;

    bool ok() const { return !error; }
    const std::string& value(Field field) const { return values[field.index()]; }
};

// Reads the bytes of a mission information file as the writer leaves it or as an editor saves
// it again: Windows-1252; UTF-8 or UTF-16 (either byte order) after their byte-order mark;
// UTF-8 without one where the bytes are well-formed UTF-8 beyond ASCII. Lines end at CR LF
// where the file has any (a lone LF or CR is then part of a line), else at LF, else at CR.
// All or nothing: on a refusal no value is set.
ReadOutcome readMissionFile(std::string_view bytes);

}  // namespace quillwright
