// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

#include "file_handle.h"
#include "identity_posix.h"
#include "quillwright/file_size_limit.h"
#include "replace_attributes_posix.h"
#include "replace_support.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

using namespace saving;

struct Opened {
    FileHandle file;
    struct stat status {};
    bool created = false;
    bool readable = false;
    int error = 0;
};

void record(std::optional<FileIdentity>* written, int fd)
{
    struct stat status {};
    if (written && ::fstat(fd, &status) == 0)
        *written = identityOf(status);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the file for writing as a plain write would, but without emptying it and without
// waiting for a reader on a FIFO; for reading too where the user may, so that what it holds can
// be checked. A missing file is created (through a dangling link too, as any write would,
// unless a file was known at the path: then the link is what replaced it); `created` is set
// only when this call made a new name.
Opened openTarget(const fs::path& path, bool known)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Opened opened;
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    opened.readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | kFlags | O_CREAT | O_EXCL, 0666);
        opened.created = fd >= 0;
        if (fd < 0 && errno == EEXIST && known) {
            opened.error = -1;
            return opened;
        }
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.c_str(), O_WRONLY | kFlags | O_CREAT, 0666);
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

// What the opened file holds, up to one byte past the largest mission information file.
std::string contents(int fd)
{
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const auto got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || bytes.size() > kMaxMissionFileSize)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The questions to put before an existing file is touched, asked of the opened file itself so
// that the answer holds for what is then written.
std::optional<Error> askFirst(const fs::path& path, const Opened& target, const FileCheck& check)
{
    const FileIdentity now = identityOf(target.status);
    if (check.expected && !now.sameFile(*check.expected)) {
        if (check.asks(Errc::OtherFile))
            return writeError(path, Errc::OtherFile);
    } else if (check.expected && now != *check.expected) {
        const Errc changed =
            check.seen == Seen::Opened ? Errc::ChangedSinceOpened : Errc::ChangedSinceWritten;
        if (check.asks(changed))
            return writeError(path, changed);
    }
    if (check.asks(Errc::LosesCharacters) && target.readable &&
        holdsCharactersCp1252Lacks(contents(target.file.get())))
        return writeError(path, Errc::LosesCharacters);
    return std::nullopt;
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

// An append-only or immutable folder lets a temporary be created (or refuses it) but never
// renamed or removed again: one made there would be left behind, so none is made.
bool folderTakesRenames(int folder)
{
#ifdef __linux__
    int flags = 0;
    if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0)
        return false;
#endif
    (void)folder;
    return true;
}

// A rename the system turns down for where the file sits rather than for who asks: the file is
// a mount point of its own (a bind mount), or the folder would not let it go.
bool renameRefused(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

Error notConfirmed(const fs::path& path, int error)
{
    Error unconfirmed = writeError(path, Errc::NotConfirmed);
    unconfirmed.detail = std::error_code(error, std::generic_category()).message();
    return unconfirmed;
}

// A flush of the folder that fails for want of support confirms nothing but loses nothing.
bool flushFailed(int result) { return result != 0 && errno != EINVAL && errno != EROFS; }

enum class Replace { Done, Declined, Failed, Unconfirmed };

// A new private file in `folder` under a name nothing there has yet, that name in `name`;
// nothing, with errno saying why, when the folder refuses one.
FileHandle createTemporary(int folder, fs::path& name)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        name = temporaryName();
        fd = ::openat(folder, name.c_str(), kFlags, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return FileHandle(fd);
}

// Fills a private temporary beside the file, flushes it and renames it over the file. Declines,
// leaving no trace, when the folder refuses a new file or a rename, or the temporary cannot
// become what the file was.
Replace replaceBeside(const Folder& folder, const Opened& target, std::string_view bytes,
                      int& error, std::optional<FileIdentity>* written)
{
    if (!folderTakesRenames(folder.fd.get()))
        return Replace::Declined;
    fs::path name;
    FileHandle temporary = createTemporary(folder.fd.get(), name);
    if (!temporary) {
        error = errno;
        return folderRefuses(error) ? Replace::Declined : Replace::Failed;
    }
    const auto discard = [&] {
        temporary.reset();
        ::unlinkat(folder.fd.get(), name.c_str(), 0);
    };
    if (!takeOverAttributes(temporary.get(), target.file.get()) ||
        !takeOverIdentity(temporary.get(), target.status) ||
        !sameAttributes(temporary.get(), target.file.get())) {
        discard();
        return Replace::Declined;
    }
    error = writeAll(temporary.get(), bytes);
    if (!error && ::fsync(temporary.get()) != 0)
        error = errno;
    if (!error)
        record(written, temporary.get());
    if (!error)
        error = temporary.close();
    if (!error && ::renameat(folder.fd.get(), name.c_str(), folder.fd.get(), folder.name.c_str()))
        error = errno;
    if (error) {
        discard();
        return renameRefused(error) ? Replace::Declined : Replace::Failed;
    }
    // The rename itself must reach the disk too.
    if (flushFailed(::fsync(folder.fd.get()))) {
        error = errno;
        return Replace::Unconfirmed;
    }
    return Replace::Done;
}

// Asks the file system for the blocks of `size` bytes before the first one is written, leaving
// the file's size and text as they are. 0, or why not; EOPNOTSUPP where it cannot reserve.
int reserve(int fd, std::size_t size)
{
#ifdef __linux__
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return 0;
    const bool noRoom = errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO;
    return noRoom ? errno : EOPNOTSUPP;
#else
    (void)fd;
    (void)size;
    return EOPNOTSUPP;
#endif
}

// What a file written in place holds after `done` of the new `total` bytes went over the
// `earlier` ones.
std::string partState(std::size_t done, std::size_t total, std::size_t earlier)
{
    if (earlier > done)
        return "its first " + std::to_string(done) +
               " bytes are the new text's and the rest is "
               "the earlier text's";
    return "it holds the first " + std::to_string(done) + " of the new file's " +
           std::to_string(total) + " bytes";
}

// The new text goes over the old from the start and the old tail is cut last, so the blocks
// reserved are never given back in between; what could not be reserved leaves the old text.
std::optional<Error> writeInPlace(const fs::path& path, const Opened& target,
                                  std::string_view bytes, std::optional<FileIdentity>* written)
{
    const int fd = target.file.get();
    if (const int refused = reserve(fd, bytes.size()); refused && refused != EOPNOTSUPP)
        return writeError(path, refused);
    std::size_t done = 0;
    int error = writeAll(fd, bytes, &done);
    if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (error && done == 0)
        return writeError(path, error);
    if (error) {
        Error cut = writeError(path, error, true);
        cut.detail = partState(done, bytes.size(), static_cast<std::size_t>(target.status.st_size));
        return cut;
    }
    record(written, fd);
    if (::fsync(fd) != 0)
        return notConfirmed(path, errno);
    return std::nullopt;
}

// Nothing was there before, so a failed write takes its part-written file away again (while
// the name still leads to it).
std::optional<Error> writeNew(const fs::path& path, const Opened& target, std::string_view bytes,
                              std::optional<FileIdentity>* written)
{
    int error = writeAll(target.file.get(), bytes);
    if (!error && ::fsync(target.file.get()) != 0)
        error = errno;
    if (!error) {
        record(written, target.file.get());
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

std::optional<FileIdentity> identifyFile(const fs::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<Error> replaceFileContents(const fs::path& path, std::string_view bytes,
                                         const FileCheck& check,
                                         std::optional<FileIdentity>* written)
{
    const Opened target = openTarget(path, check.expected && check.asks(Errc::OtherFile));
    if (target.error == -1)
        return writeError(path, Errc::OtherFile);
    // ENXIO: a FIFO nobody reads, or a socket.
    if (target.error == ENXIO || (!target.error && !S_ISREG(target.status.st_mode)))
        return writeError(path, Errc::NotRegularFile);
    if (target.error)
        return writeError(path, target.error);
    if (target.created)
        return writeNew(path, target, bytes, written);
    if (auto question = askFirst(path, target, check))
        return question;
    if (renameKeepsIdentity(target)) {
        if (const Folder folder = realFolder(path, target); folder.fd) {
            int error = 0;
            switch (replaceBeside(folder, target, bytes, error, written)) {
            case Replace::Done: return std::nullopt;
            case Replace::Failed: return writeError(path, error);
            case Replace::Unconfirmed: return notConfirmed(path, error);
            case Replace::Declined: break;
            }
        }
    }
    return writeInPlace(path, target, bytes, written);
}

}  // namespace quillwright
