// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

// The Windows side: every path reaches the system as UTF-16.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file_handle.h"
#include "identity_windows.h"
#include "quillwright/file_size_limit.h"
#include "replace_support.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

using namespace saving;

using Opened = OpenedTarget;

HANDLE handleOf(const FileHandle& file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()));
}

// Opened for reading too where the user may, so that what the file holds can be checked.
Opened openTarget(const fs::path& path)
{
    constexpr int kFlags = _O_BINARY | _O_NOINHERIT;
    Opened opened;
    int fd = -1;
    errno_t error =
        ::_wsopen_s(&fd, path.c_str(), _O_RDWR | kFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    opened.readable = error == 0;
    if (error == EACCES)
        error =
            ::_wsopen_s(&fd, path.c_str(), _O_WRONLY | kFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error == ENOENT) {
        error = ::_wsopen_s(&fd, path.c_str(), _O_WRONLY | kFlags | _O_CREAT | _O_EXCL, _SH_DENYNO,
                            _S_IREAD | _S_IWRITE);
        opened.created = error == 0;
    }
    std::error_code ec;
    // The system refuses a folder with "access denied"; say what it is instead.
    if (error == EACCES && fs::is_directory(path, ec))
        error = EISDIR;
    opened.error = error;
    opened.file.reset(error ? -1 : fd);
    return opened;
}

// The path the system reached, links followed; `path` itself when it cannot say.
fs::path finalPath(const Opened& target, const fs::path& path)
{
    std::wstring buffer(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handleOf(target.file), buffer.data(),
                                                     DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= buffer.size())
        return path;
    buffer.resize(length);
    return fs::path(buffer);
}

bool renameKeepsIdentity(const Opened& target)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handleOf(target.file), &info) && info.nNumberOfLinks == 1;
}

std::error_code systemCode(DWORD error)
{
    return std::error_code(static_cast<int>(error), std::system_category());
}

int writeFlushed(const FileHandle& file, std::string_view bytes)
{
    const int error = writeAll(file.get(), bytes);
    return !error && ::_commit(file.get()) != 0 ? errno : error;
}

enum class Replace { Done, Declined, Failed };

// Fills a temporary beside the real file and lets ReplaceFileW put it in the file's place,
// keeping the file's access list, attributes and creation time. Declines when the folder
// refuses a new file.
Replace replaceBeside(Opened& target, const fs::path& path, std::string_view bytes,
                      std::optional<Error>& failure)
{
    const fs::path real = finalPath(target, path);
    fs::path temporaryPath;
    int fd = -1;
    errno_t error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        temporaryPath = real.parent_path() / temporaryName();
        error = ::_wsopen_s(&fd, temporaryPath.c_str(),
                            _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL | _O_NOINHERIT, _SH_DENYRW,
                            _S_IREAD | _S_IWRITE);
    }
    if (error) {
        failure = writeError(path, error);
        return folderRefuses(error) ? Replace::Declined : Replace::Failed;
    }
    FileHandle temporary(fd);
    int written = writeFlushed(temporary, bytes);
    if (!written)
        written = temporary.close();
    if (written) {
        temporary.reset();
        ::DeleteFileW(temporaryPath.c_str());
        failure = writeError(path, written);
        return Replace::Failed;
    }
    target.file.reset();
    if (!::ReplaceFileW(real.c_str(), temporaryPath.c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        failure = writeError(path, systemCode(::GetLastError()));
        ::DeleteFileW(temporaryPath.c_str());
        return Replace::Failed;
    }
    return Replace::Done;
}

std::string contents(const FileHandle& file)
{
    std::string bytes;
    char buffer[64 * 1024];
    int got = 0;
    while (bytes.size() <= kMaxMissionFileSize &&
           (got = ::_read(file.get(), buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::_lseeki64(file.get(), 0, SEEK_SET);
    return bytes;
}

std::optional<std::string> readableContents(const Opened& target)
{
    if (!target.readable)
        return std::nullopt;
    return contents(target.file);
}

// The new text goes over the old from the start and the old tail is cut last; a write that
// stops part-way puts the earlier text back where it could be read first, over blocks that
// were the file's already.
std::optional<Error> writeInPlace(const fs::path& path, const Opened& target,
                                  std::string_view bytes)
{
    const std::optional<std::string> earlier = readableContents(target);
    const int fd = target.file.get();
    ::_lseeki64(fd, 0, SEEK_SET);
    std::size_t done = 0;
    int error = writeAll(fd, bytes, &done);
    if (!error)
        error = ::_chsize_s(fd, static_cast<long long>(bytes.size()));
    if (!error && ::_commit(fd) != 0)
        error = errno;
    if (!error)
        return std::nullopt;
    if (done == 0)
        return writeError(path, error);
    if (earlier) {
        ::_lseeki64(fd, 0, SEEK_SET);
        std::size_t back = 0;
        const std::string_view old(*earlier);
        if (writeAll(fd, old.substr(0, std::min(done, old.size())), &back) == 0 &&
            ::_chsize_s(fd, static_cast<long long>(old.size())) == 0 && ::_commit(fd) == 0 &&
            contents(target.file) == *earlier) {
            Error kept = writeError(path, error);
            kept.detail = "the earlier text was put back";
            return kept;
        }
    }
    return writeError(path, error, true);
}

std::optional<Error> replaceAfterChecks(const fs::path& path, std::string_view bytes,
                                        const FileCheck& check)
{
    Opened target = openTarget(path);
    if (target.error)
        return writeError(path, target.error);
    if (::GetFileType(handleOf(target.file)) != FILE_TYPE_DISK)
        return writeError(path, Errc::NotRegularFile);
    if (target.created) {
        // Nothing was there before: a failed write takes its part-written file away again.
        const int error = writeFlushed(target.file, bytes);
        if (!error)
            return std::nullopt;
        target.file.reset();
        ::_wremove(path.c_str());
        return writeError(path, error);
    }
    // A handle the system cannot identify is asked about as another file: nothing says it is
    // the one known or asked about.
    const FileIdentity now = identityOf(handleOf(target.file)).value_or(FileIdentity{});
    if (auto question =
            questionBeforeReplacing(path, now, check, [&] { return readableContents(target); }))
        return question;
    if (renameKeepsIdentity(target)) {
        std::optional<Error> failure;
        switch (replaceBeside(target, path, bytes, failure)) {
        case Replace::Done: return std::nullopt;
        case Replace::Failed: return failure;
        case Replace::Declined: break;
        }
    }
    return writeInPlace(path, target, bytes);
}

}  // namespace

std::optional<FileIdentity> identifyFile(const fs::path& path)
{
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FileIdentity> identity = identityOf(handle);
    ::CloseHandle(handle);
    return identity;
}

// ReplaceFileW may give the file a new index, so the written file is looked up again by its path.
std::optional<Error> replaceFileContents(const fs::path& path, std::string_view bytes,
                                         const FileCheck& check,
                                         std::optional<FileIdentity>* written)
{
    std::optional<Error> error = replaceAfterChecks(path, bytes, check);
    if (!error && written)
        *written = identifyFile(path);
    return error;
}

}  // namespace quillwright
