// SPDX-License-Identifier: MIT
#include "quillwright/file_identity.h"

#include <algorithm>
#include <utility>

#include "quillwright/paths.h"
#include "read_file.h"

namespace quillwright {

// Returns nothing when the path cannot be identified now, so a KnownFile always carries a real
// identity taken at this call.
std::optional<KnownFile> knowFile(const std::string& path, Seen seen)
{
    const std::optional<FileIdentity> identity = identifyFile(pathFromUtf8(path));
    if (!identity)
        return std::nullopt;
    return KnownFile{path, *identity, seen};
}

// Nothing with a clear `error` means the file is no longer the known one; nothing with `error` set
// means reading it failed.
std::optional<std::string> readKnownFile(const KnownFile& known, std::error_code& error)
{
    error.clear();
    // The known file was a regular file of this size: anything else is not it, and is left
    // unread.
    reading::FileBytes read =
        reading::readRegularFile(pathFromUtf8(known.path), known.identity.size);
    if (read.error == Errc::NotRegularFile || read.error == Errc::TooLarge ||
        read.error == std::errc::is_a_directory)
        return std::nullopt;
    if (read.error) {
        error = read.error;
        return std::nullopt;
    }
    // A missing identity counts as a mismatch, so bytes are returned only when the file read still
    // matches the known identity.
    if (!read.identity || !(*read.identity == known.identity))
        return std::nullopt;
    return std::move(read.bytes);
}

FileCheck FileCheck::forPath(const std::optional<KnownFile>& known, std::string_view path)
{
    FileCheck check;
    // The path is compared as an exact string, so two spellings of one file do not match and the
    // check stays empty.
    if (known && known->path == path) {
        check.expected = known->identity;
        check.seen = known->seen;
    }
    return check;
}

void FileCheck::waive(const Error& question)
{
    // A question always names its file; one without cannot be answered for any.
    if (question.found)
        waivers.push_back({static_cast<Errc>(question.code.value()), *question.found});
}

bool FileCheck::asks(Errc question, const FileIdentity& file) const
{
    // With no waivers every question is asked; a waiver silences one question for one file only.
    return std::none_of(waivers.begin(), waivers.end(), [&](const Waiver& waiver) {
        return waiver.question == question && waiver.file == file;
    });
}

bool FileCheck::answered(Errc question) const
{
    // Unlike asks, this matches the question for any file.
    return std::any_of(waivers.begin(), waivers.end(),
                       [&](const Waiver& waiver) { return waiver.question == question; });
}

std::optional<FileIdentity> FileCheck::lastAnswered() const
{
    // Waivers are only appended, so the last one is the most recent answer.
    if (waivers.empty())
        return std::nullopt;
    return waivers.back().file;
}

}  // namespace quillwright
