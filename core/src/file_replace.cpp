// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif

#include "file_handle.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotRegular = "Not a regular file";
constexpr std::string_view kIncomplete = "; the file is now incomplete";

std::string utf8(const fs::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string describe(const fs::path& path, std::string_view reason, std::string_view after = {})
{
    return "Could not write \"" + utf8(path) + "\": " + std::string(reason) + std::string(after) +
           ".";
}

std::string describe(const fs::path& path, int error, std::string_view after = {})
{
    return describe(path, std::generic_category().message(error), after);
}

// The same length whatever the target is called, so that a name near the system's limit
// still leaves room for it.
fs::path temporaryName()
{
    static std::mt19937 random(std::random_device{}());
    char name[16];
    std::snprintf(name, sizeof name, ".qw%08x.tmp", static_cast<unsigned>(random()));
    return name;
}

// What the system answers when asked to create a file in a folder the user may not write.
bool folderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

fs::path pathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifndef _WIN32

namespace {

struct Opened {
    FileHandle file;
    struct stat status {};
    bool created = false;
    int error = 0;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the file for writing as a plain write would, but without emptying it and without
// waiting for a reader on a FIFO. A missing file is created (through a dangling link too, as
// any write would); `created` is set only when this call made a new name.
Opened openTarget(const fs::path& path)
{
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Opened opened;
    int fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        opened.created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.c_str(), kFlags | O_CREAT, 0666);
    }
    if (fd < 0 || ::fstat(fd, &opened.status) != 0)
        opened.error = errno;
    opened.file.reset(fd);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

struct Folder {
    FileHandle fd;
    std::string name;
};

// The folder that holds the opened file, and the file's name there. The kernel's record of
// the descriptor's path is tried first, then `path` as given; either must lead back to the very
// file that was opened, or nothing is returned and the file is written in place.
Folder realFolder(const fs::path& path, const Opened& target)
{
    std::vector<fs::path> candidates;
#ifdef __linux__
    std::error_code ec;
    fs::path known = fs::read_symlink("/proc/self/fd/" + std::to_string(target.file.get()), ec);
    if (!ec && known.is_absolute())
        candidates.push_back(known);
#endif
    candidates.push_back(path);
    for (const fs::path& candidate : candidates) {
        Folder folder;
        folder.name = candidate.filename().string();
        const fs::path parent = candidate.has_parent_path() ? candidate.parent_path() : ".";
        folder.fd.reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat status {};
        if (folder.fd && !folder.name.empty() &&
            ::fstatat(folder.fd.get(), folder.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(status, target.status))
            return folder;
    }
    return {};
}

// A second name, or an access list a new file would not inherit, would be lost by a rename.
bool renameKeepsIdentity(const Opened& target)
{
    if (target.status.st_nlink != 1)
        return false;
#ifdef __linux__
    if (::fgetxattr(target.file.get(), "system.posix_acl_access", nullptr, 0) > 0)
        return false;
#endif
    return true;
}

// Gives the temporary the owner, group and mode of the file it will replace. Ownership goes
// first: changing it may clear the set-id bits.
bool takeOverIdentity(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
        return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

enum class Replace { Done, Declined, Failed };

// Fills a private temporary beside the file, flushes it and renames it over the file. Declines,
// leaving no trace, when the folder refuses a new file or the temporary cannot become what the
// file was.
Replace replaceBeside(const Folder& folder, const struct stat& old, std::string_view bytes,
                      int& error)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    fs::path name;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        name = temporaryName();
        fd = ::openat(folder.fd.get(), name.c_str(), kFlags, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        return folderRefuses(error) ? Replace::Declined : Replace::Failed;
    }
    FileHandle temporary(fd);
    const auto discard = [&] {
        temporary.reset();
        ::unlinkat(folder.fd.get(), name.c_str(), 0);
    };
    if (!takeOverIdentity(temporary.get(), old)) {
        discard();
        return Replace::Declined;
    }
    error = writeAll(temporary.get(), bytes);
    if (!error && ::fsync(temporary.get()) != 0)
        error = errno;
    if (!error)
        error = temporary.close();
    if (!error && ::renameat(folder.fd.get(), name.c_str(), folder.fd.get(), folder.name.c_str()))
        error = errno;
    if (error) {
        discard();
        return Replace::Failed;
    }
    // The rename itself must reach the disk too.
    if (::fsync(folder.fd.get()) != 0 && errno == EIO) {
        error = EIO;
        return Replace::Failed;
    }
    return Replace::Done;
}

std::string writeInPlace(const fs::path& path, int fd, std::string_view bytes)
{
    if (::ftruncate(fd, 0) != 0)
        return describe(path, errno);
    int error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    return error ? describe(path, error, kIncomplete) : std::string();
}

// Nothing was there before, so a failed write takes its part-written file away again (while
// the name still leads to it).
std::string writeNew(const fs::path& path, const Opened& target, std::string_view bytes)
{
    int error = writeAll(target.file.get(), bytes);
    if (!error && ::fsync(target.file.get()) != 0)
        error = errno;
    if (!error) {
        const fs::path parent = path.has_parent_path() ? path.parent_path() : ".";
        if (FileHandle folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder)
            ::fsync(folder.get());
        return {};
    }
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && sameFile(now, target.status))
        ::unlink(path.c_str());
    return describe(path, error);
}

}  // namespace

std::string replaceFileContents(const fs::path& path, std::string_view bytes)
{
    const Opened target = openTarget(path);
    // ENXIO: a FIFO nobody reads, or a socket.
    if (target.error == ENXIO || (!target.error && !S_ISREG(target.status.st_mode)))
        return describe(path, kNotRegular);
    if (target.error)
        return describe(path, target.error);
    if (target.created)
        return writeNew(path, target, bytes);
    if (renameKeepsIdentity(target)) {
        if (const Folder folder = realFolder(path, target); folder.fd) {
            int error = 0;
            switch (replaceBeside(folder, target.status, bytes, error)) {
            case Replace::Done: return {};
            case Replace::Failed: return describe(path, error);
            case Replace::Declined: break;
            }
        }
    }
    return writeInPlace(path, target.file.get(), bytes);
}

#else

namespace {

struct Opened {
    FileHandle file;
    bool created = false;
    int error = 0;
};

HANDLE handleOf(const FileHandle& file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()));
}

Opened openTarget(const fs::path& path)
{
    constexpr int kFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;
    Opened opened;
    int fd = -1;
    errno_t error = ::_wsopen_s(&fd, path.c_str(), kFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error == ENOENT) {
        error = ::_wsopen_s(&fd, path.c_str(), kFlags | _O_CREAT | _O_EXCL, _SH_DENYNO,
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

std::string systemMessage(DWORD error)
{
    return std::system_category().message(static_cast<int>(error));
}

// ReplaceFileW keeps the replaced file's access list, attributes and creation time.
enum class Replace { Done, Declined, Failed };

Replace replaceBeside(Opened& target, const fs::path& path, std::string_view bytes,
                      std::string& message)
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
        message = describe(path, error);
        return folderRefuses(error) ? Replace::Declined : Replace::Failed;
    }
    FileHandle temporary(fd);
    int failure = writeAll(temporary.get(), bytes);
    if (!failure && ::_commit(temporary.get()) != 0)
        failure = errno;
    if (!failure)
        failure = temporary.close();
    if (failure) {
        temporary.reset();
        ::DeleteFileW(temporaryPath.c_str());
        message = describe(path, failure);
        return Replace::Failed;
    }
    target.file.reset();
    if (!::ReplaceFileW(real.c_str(), temporaryPath.c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        message = describe(path, systemMessage(::GetLastError()));
        ::DeleteFileW(temporaryPath.c_str());
        return Replace::Failed;
    }
    return Replace::Done;
}

int writeFlushed(const FileHandle& file, std::string_view bytes)
{
    const int error = writeAll(file.get(), bytes);
    return !error && ::_commit(file.get()) != 0 ? errno : error;
}

std::string writeInPlace(const fs::path& path, const FileHandle& file, std::string_view bytes)
{
    if (const errno_t error = ::_chsize_s(file.get(), 0))
        return describe(path, error);
    const int error = writeFlushed(file, bytes);
    return error ? describe(path, error, kIncomplete) : std::string();
}

}  // namespace

std::string replaceFileContents(const fs::path& path, std::string_view bytes)
{
    Opened target = openTarget(path);
    if (target.error)
        return describe(path, target.error);
    if (::GetFileType(handleOf(target.file)) != FILE_TYPE_DISK)
        return describe(path, kNotRegular);
    if (target.created) {
        // Nothing was there before: a failed write takes its part-written file away again.
        const int error = writeFlushed(target.file, bytes);
        if (!error)
            return {};
        target.file.reset();
        ::_wremove(path.c_str());
        return describe(path, error);
    }
    if (renameKeepsIdentity(target)) {
        std::string message;
        switch (replaceBeside(target, path, bytes, message)) {
        case Replace::Done: return {};
        case Replace::Failed: return message;
        case Replace::Declined: break;
        }
    }
    return writeInPlace(path, target.file, bytes);
}

#endif

}  // namespace quillwright
