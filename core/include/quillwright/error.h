// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "quillwright/identity.h"

namespace quillwright {

// What went wrong where the system has no code of its own for it.
enum class Errc {
    NotRegularFile = 1,  // a FIFO, device or socket where a file was wanted
    OtherOwner,          // a private folder or file that belongs to another user
    EmptyFile,
    TooLarge,     // over kMaxMissionFileSize; `detail`, where known, says how large
    BinaryData,   // zero bytes: not plain text
    NotInLayout,  // a line that is not where the mission information file has it
    // Saving: the first four are questions the user may answer with "replace it anyway".
    OtherFile,            // the path now leads to another file than the one known there
    ChangedSinceOpened,   // the file changed on disk after Open read it
    ChangedSinceWritten,  // ... after Create File last wrote it
    LosesCharacters,      // the file holds characters the new file cannot
    NotConfirmed,         // replaced, but the flush failed; `detail` holds the system's reason
    ScratchLockHeld,      // another process kept the lock; `detail` names it where known
    EndsEarly,            // the file stops before its layout does
    DanglingLink,         // a link to nothing where a file was known: it is not followed
};

const std::error_category& quillwrightCategory();
std::error_code make_error_code(Errc code);

// The codes that a user may answer with "replace it anyway".
bool isQuestion(const std::error_code& code);

// The step that failed; it decides how the sentence starts.
enum class Step {
    Read,              // opening a mission information file, or its bytes
    Write,             // the mission information file
    UseScratchFolder,  // the scratch file's folder
    UseScratchFile,
    WriteScratch,
    ReadScratch,
    LockScratch,
    UseFolder,  // a folder the program keeps the user's things in (drafts, settings)
    Keep,       // writing one of those things
};

// The one error of the core: which step failed, on which file, the code (the system's where
// it gave one), and for a refused mission information file the line and what was expected.
struct Error {
    Error() = default;
    Error(Step step, std::filesystem::path path, std::error_code code, std::size_t line = 0,
          std::string detail = {}, bool incomplete = false)
        : step(step), path(std::move(path)), code(code), line(line), detail(std::move(detail)),
          incomplete(incomplete)
    {}

    Step step = Step::Read;
    // Empty when the error is about bytes given, not a file on disk.
    std::filesystem::path path;
    std::error_code code;
    // 1-based; 0 when the error is about the whole file.
    std::size_t line = 0;
    // At a line: what was expected there and what was found ("expected ..., found ...").
    // For a write in place that stopped part-way, what the file now holds; for the codes above
    // that say so, the system's reason or the process that holds a lock; for OtherFile asked
    // again after an answer, which file the path no longer leads to.
    std::string detail;
    // A write in place stopped part-way: the file holds neither the old text nor the new.
    bool incomplete = false;
    // For a question: the file it is about, as it stood when asked. An answer covers that file
    // alone.
    std::optional<FileIdentity> found;
};

// The sentence the user reads.
std::string describe(const Error& error);

// How an Error leaves code that has no outcome to carry it (the scratch file's steps).
class Failure : public std::runtime_error {
public:
    explicit Failure(Error error);
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

std::string inQuotes(std::string_view text);
// "1,048,577 bytes"
std::string bytesText(std::size_t count);

}  // namespace quillwright

template <>
struct std::is_error_code_enum<quillwright::Errc> : std::true_type {};
