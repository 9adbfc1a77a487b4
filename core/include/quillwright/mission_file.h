// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillwright/error.h"
#include "quillwright/file_identity.h"
#include "quillwright/mission_form.h"
#include "quillwright/paragraph_wrap.h"

namespace quillwright {

// The file's bytes as the section writers build them. Values are encoded to Windows-1252 on
// the way in; the controls that held characters the code page cannot represent are noted.
class MissionText {
public:
    explicit MissionText(const ScratchFile& scratch) : m_scratch(scratch) {}

    void line(std::string_view cp1252 = {});
    // The control's file label, then its text.
    void fieldLine(const MissionForm& form, Field control);
    void append(std::string_view cp1252) { m_bytes.append(cp1252); }
    // A control's text in Windows-1252.
    std::string value(const MissionForm& form, Field control);
    void wrappedParagraph(const MissionForm& form, Field control, FlushTest test,
                          std::string_view prefix);

    const std::string& bytes() const { return m_bytes; }
    const std::vector<std::string>& unencodable() const { return m_unencodable; }

private:
    const ScratchFile& m_scratch;
    std::string m_bytes;
    std::vector<std::string> m_unencodable;
};

void PlaceDivide(MissionText& out);
void PrintGeneralInfo(MissionForm& form, MissionText& out);
void PrintPlayingInfo(MissionForm& form, MissionText& out);
void PrintLoadingInfo(MissionForm& form, MissionText& out);
void PrintCopyrightInfo(MissionForm& form, MissionText& out);

struct WriteOutcome {
    // Empty on success.
    std::optional<Error> error;
    // Controls whose text had characters written as "?", in page order.
    std::vector<std::string> unencodable;
    // The file as written, for the next write's check; also when the flush was not confirmed.
    std::optional<FileIdentity> written;

    bool ok() const { return !error; }
};

// The bytes of the mission information file for the form as it stands, the placeholders
// written back into the form, without touching the output file. On failure (the scratch file)
// `outcome.error` says why and the result is empty; `outcome.unencodable` is filled either way.
std::string buildMissionFile(MissionForm& form, const ScratchFile& scratch, WriteOutcome& outcome);

// Writes the mission information file from the form to `path` (UTF-8), writing the
// placeholders back into the form. The file at `path` is replaced only by a complete new
// one: on failure whatever was there before is left as it was. `check` says what to ask before
// an existing file is replaced (see replaceFileContents).
WriteOutcome WriteMissionFile(MissionForm& form, std::string_view path, const ScratchFile& scratch,
                              const FileCheck& check = {});

}  // namespace quillwright
