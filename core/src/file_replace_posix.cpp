// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

struct Opened : OpenedTarget {
    struct stat status {};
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
// unless a file was known or asked about at the path: then the link is what replaced it, and
// `error` is -1); `created` is set only when this call made a new name.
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

// What the opened file holds when it could be opened for reading; nothing otherwise, or when it
// is larger than any mission information file.
std::optional<std::string> readableContents(const Opened& target)
{
    if (!target.readable)
        return std::nullopt;
    std::string bytes = contents(target.file.get());
    if (bytes.size() != static_cast<std::uint64_t>(target.status.st_size))
        return std::nullopt;
    return bytes;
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

// Said of a file written in place when the disk had no room: which of the two texts it holds.
constexpr const char* kNothingWritten = "nothing was written, so the file keeps its earlier text";
constexpr const char* kPutBack = "the earlier text was put back";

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

// Where the file system cannot reserve: whether the free space it reports is short of what
// writing `size` bytes over the file would take, counting the blocks that map the new ones.
bool spaceShort(const Opened& target, std::size_t size)
{
    struct statvfs space {};
    // A file system that counts no blocks at all (some network and user-space ones) says
    // nothing about its free space.
    if (::fstatvfs(target.file.get(), &space) != 0 || space.f_frsize == 0 || space.f_blocks == 0)
        return false;
    const std::uint64_t block = space.f_frsize;
    const std::uint64_t held = static_cast<std::uint64_t>(target.status.st_blocks) * 512;
    const std::uint64_t wanted = (size + block - 1) / block * block;
    if (wanted <= held)
        return false;
    const std::uint64_t more = wanted - held;
    const std::uint64_t mapping = more / 64 + 4 * block;
    return more + mapping > static_cast<std::uint64_t>(space.f_bavail) * block;
}

// Writes `earlier` back over the first `done` bytes of a write that stopped part-way and cuts
// the file to its old size: those blocks were the file's before, so no new space is asked
// for. True when the file, read again through the same descriptor, holds `earlier` exactly.
bool putBack(int fd, const std::string& earlier, std::size_t done)
{
    const std::size_t length = std::min(done, earlier.size());
    for (std::size_t at = 0; at < length;) {
        const auto wrote = ::pwrite(fd, earlier.data() + at, length - at, static_cast<off_t>(at));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        at += static_cast<std::size_t>(wrote);
    }
    if (::ftruncate(fd, static_cast<off_t>(earlier.size())) != 0)
        return false;
    ::fsync(fd);
    return contents(fd) == earlier;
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
// Where the file system cannot reserve, a short free space refuses the write before it starts,
// and a write that stops part-way all the same puts the earlier text back where it could be
// read first.
std::optional<Error> writeInPlace(const fs::path& path, const Opened& target,
                                  std::string_view bytes, std::optional<FileIdentity>* written)
{
    const int fd = target.file.get();
    const int refused = reserve(fd, bytes.size());
    if ((refused && refused != EOPNOTSUPP) ||
        (refused == EOPNOTSUPP && spaceShort(target, bytes.size()))) {
        Error error = writeError(path, refused == EOPNOTSUPP ? ENOSPC : refused);
        error.detail = kNothingWritten;
        return error;
    }
    const std::optional<std::string> earlier = readableContents(target);
    std::size_t done = 0;
    int error = writeAll(fd, bytes, &done);
    if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (error && done == 0)
        return writeError(path, error);
    if (error && earlier && putBack(fd, *earlier, done)) {
        Error kept = writeError(path, error);
        kept.detail = kPutBack;
        return kept;
    }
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
        // The new name must reach the disk too, or the file may be gone after a crash.
        const fs::path parent = path.has_parent_path() ? path.parent_path() : ".";
        FileHandle folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder && flushFailed(::fsync(folder.get())))
            return notConfirmed(path, errno);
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
    const Opened target = openTarget(path, expectsAFile(check));
    if (target.error == -1)
        return writeError(path, Errc::DanglingLink);
    // ENXIO: a FIFO nobody reads, or a socket.
    if (target.error == ENXIO || (!target.error && !S_ISREG(target.status.st_mode)))
        return writeError(path, Errc::NotRegularFile);
    if (target.error)
        return writeError(path, target.error);
    if (target.created)
        return writeNew(path, target, bytes, written);
    if (auto question = questionBeforeReplacing(path, identityOf(target.status), check,
                                                [&] { return readableContents(target); }))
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
