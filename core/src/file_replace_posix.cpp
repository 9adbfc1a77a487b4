// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "file_handle.h"
#include "replace_support.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

using namespace saving;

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

std::optional<Error> writeInPlace(const fs::path& path, int fd, std::string_view bytes)
{
    if (::ftruncate(fd, 0) != 0)
        return writeError(path, errno);
    int error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (error)
        return writeError(path, error, true);
    return std::nullopt;
}

// Nothing was there before, so a failed write takes its part-written file away again (while
// the name still leads to it).
std::optional<Error> writeNew(const fs::path& path, const Opened& target, std::string_view bytes)
{
    int error = writeAll(target.file.get(), bytes);
    if (!error && ::fsync(target.file.get()) != 0)
        error = errno;
    if (!error) {
        const fs::path parent = path.has_parent_path() ? path.parent_path() : ".";
        if (FileHandle folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder)
            ::fsync(folder.get());
        return std::nullopt;
    }
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && sameFile(now, target.status))
        ::unlink(path.c_str());
    return writeError(path, error);
}

}  // namespace

std::optional<Error> replaceFileContents(const fs::path& path, std::string_view bytes)
{
    const Opened target = openTarget(path);
    // ENXIO: a FIFO nobody reads, or a socket.
    if (target.error == ENXIO || (!target.error && !S_ISREG(target.status.st_mode)))
        return writeError(path, Errc::NotRegularFile);
    if (target.error)
        return writeError(path, target.error);
    if (target.created)
        return writeNew(path, target, bytes);
    if (renameKeepsIdentity(target)) {
        if (const Folder folder = realFolder(path, target); folder.fd) {
            int error = 0;
            switch (replaceBeside(folder, target.status, bytes, error)) {
            case Replace::Done: return std::nullopt;
            case Replace::Failed: return writeError(path, error);
            case Replace::Declined: break;
            }
        }
    }
    return writeInPlace(path, target.file.get(), bytes);
}

}  // namespace quillwright
